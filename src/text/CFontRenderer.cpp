// The glyph renderer: face choice over the three font kinds and cell building.
#include "text/CFontRenderer.h"

#include "render/ISurface.h"
#include "text/CFreeTypeFont.h"
#include "text/CGlyphCache.h"
#include "text/CRenderedFont.h"
#include "text/CSystemFont.h"
#include "text/GlyphCellPainter.h"
#include "text/TextLog.h"

namespace velmora {

namespace {

// One counter is shared by every renderer in the process. drawCell increments it before asking the
// font, so glyphs the font cannot supply are counted too.
std::uint64_t& rasterised() {
  static std::uint64_t count = 0;
  return count;
}

}  // namespace

// m_current stays null until a setFont succeeds, and getChar returns empty cells until then.
CFontRenderer::CFontRenderer(CharsetMode mode, std::vector<std::shared_ptr<CFont>> fonts,
                             std::shared_ptr<IGraphicsRenderer> renderer)
    : m_fonts(std::move(fonts)), m_renderer(std::move(renderer)), m_charsetMode(mode) {}

std::shared_ptr<CFontRenderer> CFontRenderer::create(CharsetMode mode, std::shared_ptr<CFileFactory> factory,
                                                     std::shared_ptr<IGraphicsRenderer> renderer) {
  // The vector order is the order in which setFont tries the kinds: FreeType font, rendered font,
  // system font.
  std::vector<std::shared_ptr<CFont>> fonts{std::make_shared<CFreeTypeFont>(mode, factory),
                                            std::make_shared<CRenderedFont>(mode, factory),
                                            std::make_shared<CSystemFont>(mode)};
  return std::make_shared<CFontRenderer>(mode, std::move(fonts), std::move(renderer));
}

void CFontRenderer::setCharsetMode(CharsetMode mode) {
  m_charsetMode = mode;
  for (const auto& font : m_fonts) font->setCharsetMode(mode);
}

std::uint64_t CFontRenderer::rasterisedCount() {
  return rasterised();
}

bool CFontRenderer::setFont(const std::string& face, std::uint8_t size, bool bold, bool italic,
                            bool underline, bool strikeout) {
  m_faceName = face;
  m_size = size;
  // The shadow (16) and outline (32) bits survive, and the four lower bits are rebuilt from the
  // flags. With m_style 17 (shadow and bold), a call with bold false and italic true gives 18.
  m_style = std::uint8_t((m_style & (STYLE_SHADOW | STYLE_OUTLINE)) | (bold ? STYLE_BOLD : 0) |
                         (italic ? STYLE_ITALIC : 0) | (underline ? STYLE_UNDERLINE : 0) |
                         (strikeout ? STYLE_STRIKEOUT : 0));
  // create returns false on success, so the first kind that opens the face becomes current and
  // later kinds are not tried. Every kind gets the renderer charset, not the charset mode.
  for (const auto& font : m_fonts)
    if (!font->create(face, CFont::kRendererCharset, size, bold, italic)) {
      m_current = font;
      return false;
    }
  logFailedFace(face, size);
  return true;
}

// The message lists each kind's name and last error, as in (FreeType font: no font file "x"; ...),
// and says whether a previous font remains.
void CFontRenderer::logFailedFace(const std::string& face, std::uint8_t size) const {
  std::string message =
      "face \"" + face + "\" at size " + std::to_string(size) + " opens with no font kind (";
  for (std::size_t i = 0; i < m_fonts.size(); ++i)
    message += std::string(i ? "; " : "") + m_fonts[i]->kindName() + ": " + m_fonts[i]->lastError();
  message += "); ";
  message += m_current ? "the previous face stays" : "its text has no glyphs";
  textLog(1, message);
}

CClippedSurface CFontRenderer::getChar(std::uint32_t code, std::uint32_t color, std::uint32_t shadowColor,
                                       std::uint32_t outlineColor) {
  // Code 0 never gets a cell.
  if (!m_current || code == 0) return {};
  GlyphKey key{m_faceName, color, shadowColor, outlineColor, GlyphKey::makeCodeWord(m_style, m_size, code)};
  CGlyphCache& cache = CGlyphCache::instance();
  // The cached cell is copied out at once, before any insert could move the cache's entries.
  if (const CClippedSurface* cached = cache.find(key)) return *cached;
  CClippedSurface cell = drawCell(code, color, shadowColor, outlineColor);
  // Empty cells are not cached, so a missing glyph is asked for again, and counted, on every call.
  // The copy is needed because cell is also returned.
  if (!cell.empty()) cache.insert(std::move(key), CClippedSurface(cell));
  return cell;
}

// getGlyph returns true on failure, which gives an empty cell.
CClippedSurface CFontRenderer::drawCell(std::uint32_t code, std::uint32_t color, std::uint32_t shadowColor,
                                        std::uint32_t outlineColor) {
  GlyphBitmap glyph;
  ++rasterised();
  if (m_current->getGlyph(code, glyph)) return {};
  GlyphCellStyle style;
  style.underline = (m_style & STYLE_UNDERLINE) != 0;
  style.strikeout = (m_style & STYLE_STRIKEOUT) != 0;
  style.shadow = (m_style & STYLE_SHADOW) != 0;
  style.outline = (m_style & STYLE_OUTLINE) != 0;
  style.color = color & 0xFFFFFF;
  style.shadowColor = shadowColor & 0xFFFFFF;
  style.outlineColor = outlineColor & 0xFFFFFF;
  style.underscoreSize = m_current->getUnderscoreSize();
  style.underscorePosition = m_current->getUnderscorePosition();
  style.strikeoutSize = m_current->getStrikeoutSize();
  style.strikeoutPosition = m_current->getStrikeoutPosition();

  // The cell grows by the same amount in width and height for shadow and outline, on top of the
  // glyph's advance and cell height.
  const int grow = glyphCellGrow(style.shadow, style.outline);
  const int width = glyph.advance + grow, height = glyph.cellHeight + grow;
  // Cells of one size bucket share an atlas. An empty cell here means the atlas could not place
  // it.
  CClippedSurface cell = CGlyphCache::instance().atlasFor(m_size, m_renderer).allocate(width, height);
  if (cell.empty()) return cell;
  // A blank character without underline or strikeout keeps its allocated but unpainted space, and
  // the non-empty cell is still cached.
  if (isBlankCharacter(m_charsetMode, code) && !style.underline && !style.strikeout) return cell;
  ISurface& page = *cell.surface;
  // The page is locked only while the cell is painted.
  page.lock();
  paintGlyphCell(page, TRect<int>(int(cell.rect.left), int(cell.rect.top), width, height), glyph, style);
  page.unlock();
  return cell;
}

bool CFontRenderer::saveFontCache(const std::string& directory, int charset) {
  return CGlyphCache::instance().save(directory, charset);
}

bool CFontRenderer::restoreFontCache(CFileFactory& factory, const std::string& directory,
                                     const std::shared_ptr<IGraphicsRenderer>& renderer) {
  return CGlyphCache::instance().restore(factory, directory, renderer);
}

}  // namespace velmora
