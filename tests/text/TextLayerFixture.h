// A fake glyph source with fixed metrics and a text layer built over it, for layout
// tests: a multi-byte character is size x size, an ASCII character size / 2 wide, '#'
// has no glyph (an empty cell); shadow adds 1 pixel and outline 2 to each side's cell,
// as the real renderer does. Dumps give each line's characters with their positions.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/CTweenRegistry.h"
#include "render/CSurface.h"
#include "text/CTextLayer.h"

namespace velmora::testing {

class FakeGlyphSource : public IGlyphSource {
 public:
  explicit FakeGlyphSource(int charsetMode = 2) : m_mode(charsetMode) {
    m_page = std::make_shared<CSurface>();
    m_page->createPixels(4, 4, ISurface::FORMAT_ARGB, 0);
  }
  int getCharsetMode() const override { return m_mode; }
  void setCharsetMode(int mode) override { m_mode = mode; }
  const std::string& getFace() const override { return m_face; }
  std::uint8_t getSize() const override { return m_size; }
  std::uint8_t getStyle() const override { return m_style; }
  bool setFont(const std::string& face, std::uint8_t size, bool bold, bool italic, bool underline,
               bool strikeout) override {
    ++setFontCalls;
    if (face == "missing") return true;
    m_face = face;
    m_size = size;
    m_style = static_cast<std::uint8_t>((m_style & 0x30) | (bold ? 1 : 0) | (italic ? 2 : 0) |
                                        (underline ? 4 : 0) | (strikeout ? 8 : 0));
    return false;
  }
  void setEffects(bool shadow, bool outline) override {
    m_style = static_cast<std::uint8_t>((m_style & 0x0F) | (shadow ? STYLE_SHADOW : 0) |
                                        (outline ? STYLE_OUTLINE : 0));
  }
  TGlyphCell getChar(std::uint32_t code, std::uint32_t, std::uint32_t, std::uint32_t) override {
    if (m_size == 0 || code == '#') return {};
    const float grow = ((m_style & STYLE_SHADOW) ? 1.0f : 0.0f) + ((m_style & STYLE_OUTLINE) ? 2.0f : 0.0f);
    const float advance = code >= 0x80 ? m_size : m_size / 2;
    return {m_page, TRect<float>(0, 0, advance + grow, m_size + grow)};
  }
  int setFontCalls = 0;

 private:
  int m_mode;
  std::string m_face;
  std::uint8_t m_size = 0;
  std::uint8_t m_style = 0;
  std::shared_ptr<CSurface> m_page;
};

// The UTF-8 text of a code from the fake (mode 2 codes are UTF-16 units).
inline std::string codeText(std::uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

inline std::string numberText(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

struct TextLayerFixture {
  TextLayerFixture() : glyphs(std::make_shared<FakeGlyphSource>()) {
    layer = std::make_shared<CTextLayer>(
        glyphs, [](const TGlyphCell&, int) { return std::make_shared<CDisplayObject>(); }, tweens);
    layer->setLogger([this](int level, const std::string& message) {
      logs.push_back(std::to_string(level) + ":" + message);
    });
    layer->seedRandom(7);
  }
  ~TextLayerFixture() { layer.reset(); }

  // Each line as "y: c@x c@x ..." with the base characters at their x and the line's y
  // inside the text area (text-area coordinates, before any vertical turn).
  std::vector<std::string> dump() {
    layer->arrange();
    std::vector<std::string> lines;
    for (const auto& line : layer->lines()) {
      std::string text = numberText(line->getY() - layer->property().top) + ":";
      for (const auto& block : line->blocks())
        for (const auto& character : block->base)
          text += " " + codeText(character->code()) + "@" +
                  numberText(line->getX() - layer->property().left + block->getX() + character->getX());
      lines.push_back(text);
    }
    return lines;
  }

  CTweenRegistry tweens;
  std::shared_ptr<FakeGlyphSource> glyphs;
  std::shared_ptr<CTextLayer> layer;
  std::vector<std::string> logs;
};

}  // namespace velmora::testing
