// A glyph source with fixed metrics for layout tests, benchmarks and fuzzing: a
// multi-byte character is size x size, an ASCII character size / 2 wide, '#' has no
// glyph (an empty cell); shadow adds 1 pixel and outline 2 to the cell, as the real
// renderer does. All cells share one tiny page.
#pragma once

#include <memory>
#include <string>

#include "render/CSurface.h"
#include "text/IGlyphSource.h"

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

}  // namespace velmora::testing
