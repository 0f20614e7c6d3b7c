// CFontGlyphSource: the glyph source of a message layer in the engine, over the layer's
// glyph renderer and its three fonts. The layout measures with the same cells it draws,
// so a cell's width is the advance of the real glyph (plus shadow and outline growth).
// A face whose name begins with "@" is the vertical-writing form: its cells come already
// turned for lines that are laid out horizontally and turned a quarter clockwise.
#pragma once

#include <memory>
#include <string>

#include "text/CFontRenderer.h"
#include "text/IGlyphSource.h"

namespace velmora {

class CFontGlyphSource : public IGlyphSource {
 public:
  explicit CFontGlyphSource(std::shared_ptr<CFontRenderer> renderer);

  const std::shared_ptr<CFontRenderer>& renderer() const { return m_renderer; }

  int getCharsetMode() const override { return m_renderer->getCharsetMode(); }
  void setCharsetMode(int charsetMode) override { m_renderer->setCharsetMode(charsetMode); }
  const std::string& getFace() const override { return m_renderer->getFaceName(); }
  std::uint8_t getSize() const override { return m_renderer->getSize(); }
  std::uint8_t getStyle() const override { return m_renderer->getStyle(); }
  bool setFont(const std::string& face, std::uint8_t size, bool bold, bool italic, bool underline,
               bool strikeout) override;
  void setEffects(bool shadow, bool outline) override;
  TGlyphCell getChar(std::uint32_t code, std::uint32_t color, std::uint32_t shadowColor,
                     std::uint32_t outlineColor) override;

 private:
  std::shared_ptr<CFontRenderer> m_renderer;
};

}  // namespace velmora
