// The glyph renderer as the layout's glyph source.
#include "text/CFontGlyphSource.h"

namespace velmora {

// Both style enumerations use the same bits; the layout relies on that through this
// adapter only, so a change on either side shows up here.
static_assert(IGlyphSource::STYLE_BOLD == CFontRenderer::STYLE_BOLD &&
                  IGlyphSource::STYLE_ITALIC == CFontRenderer::STYLE_ITALIC &&
                  IGlyphSource::STYLE_UNDERLINE == CFontRenderer::STYLE_UNDERLINE &&
                  IGlyphSource::STYLE_STRIKEOUT == CFontRenderer::STYLE_STRIKEOUT &&
                  IGlyphSource::STYLE_SHADOW == CFontRenderer::STYLE_SHADOW &&
                  IGlyphSource::STYLE_OUTLINE == CFontRenderer::STYLE_OUTLINE,
              "glyph source and renderer style bits differ");

CFontGlyphSource::CFontGlyphSource(std::shared_ptr<CFontRenderer> renderer)
    : m_renderer(std::move(renderer)) {}

bool CFontGlyphSource::setFont(const std::string& face, std::uint8_t size, bool bold, bool italic,
                               bool underline, bool strikeout) {
  return m_renderer->setFont(face, size, bold, italic, underline, strikeout);
}

void CFontGlyphSource::setEffects(bool shadow, bool outline) {
  m_renderer->setShadow(shadow);
  m_renderer->setOutline(outline);
}

TGlyphCell CFontGlyphSource::getChar(std::uint32_t code, std::uint32_t color, std::uint32_t shadowColor,
                                     std::uint32_t outlineColor) {
  CClippedSurface cell = m_renderer->getChar(code, color, shadowColor, outlineColor);
  if (cell.empty()) return {};
  return {std::move(cell.surface), cell.rect};
}

}  // namespace velmora
