// CFontRenderer: turns a character of a message layer into a finished, pre-composited
// 32-bit cell (glyph in its colour with shadow, outline, underline and strikeout) placed
// in a shared atlas page. Each message layer owns one renderer with its own three fonts,
// asked in the order FreeType font, rendered font, system font; the cells live in the
// process-wide glyph cache, so a character drawn once in a face, size, style and colour
// set is never rasterised again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/CAtlas.h"
#include "text/CClippedSurface.h"
#include "text/CFont.h"

namespace velmora {

class CFileFactory;
class IGraphicsRenderer;

class CFontRenderer {
 public:
  using CClippedSurface = velmora::CClippedSurface;
  using CAtlas = velmora::CAtlas;

  enum Style : std::uint8_t {
    STYLE_BOLD = 1,
    STYLE_ITALIC = 2,
    STYLE_UNDERLINE = 4,
    STYLE_STRIKEOUT = 8,
    STYLE_SHADOW = 16,
    STYLE_OUTLINE = 32,
  };

  CFontRenderer(CharsetMode mode, std::vector<std::shared_ptr<CFont>> fonts,
                std::shared_ptr<IGraphicsRenderer> renderer);
  // A renderer with the three fonts over the game's files.
  static std::shared_ptr<CFontRenderer> create(CharsetMode mode, std::shared_ptr<CFileFactory> factory,
                                               std::shared_ptr<IGraphicsRenderer> renderer);

  // Chooses face and size; sets style bits 0-3 and leaves shadow and outline alone.
  // True on failure (no font kind opens the face; logged): the previous font stays.
  bool setFont(const std::string& face, std::uint8_t size, bool bold, bool italic, bool underline,
               bool strikeout);
  // The cell of code in the current font, style and colours (0xRRGGBB); empty when
  // there is no font or no glyph.
  CClippedSurface getChar(std::uint32_t code, std::uint32_t color, std::uint32_t shadowColor,
                          std::uint32_t outlineColor);
  // The character code of the character that starts at text (see characterCode).
  std::uint32_t charCode(const char* text, const char* end, std::size_t* length = nullptr) const {
    return characterCode(m_charsetMode, text, end, length);
  }

  const std::string& getFaceName() const { return m_faceName; }
  std::uint8_t getSize() const { return m_size; }
  std::uint8_t getStyle() const { return m_style; }
  void setStyle(std::uint8_t style) { m_style = style; }
  void setShadow(bool on) { setStyleBit(STYLE_SHADOW, on); }
  void setOutline(bool on) { setStyleBit(STYLE_OUTLINE, on); }
  CharsetMode getCharsetMode() const { return m_charsetMode; }
  // Sets the mode of the renderer and of all its fonts.
  void setCharsetMode(CharsetMode mode);
  const std::shared_ptr<CFont>& getCurrentFont() const { return m_current; }
  const std::vector<std::shared_ptr<CFont>>& getFonts() const { return m_fonts; }

  // Saves the process-wide glyph cache into directory (a prefix ending in a separator);
  // restores it through the file factory. True on failure (logged).
  static bool saveFontCache(const std::string& directory, int charset);
  static bool restoreFontCache(CFileFactory& factory, const std::string& directory,
                               const std::shared_ptr<IGraphicsRenderer>& renderer);
  // Glyphs rasterised by all renderers of the process (cache misses that reached a font).
  static std::uint64_t rasterisedCount();

 private:
  void setStyleBit(std::uint8_t bit, bool on) { m_style = on ? (m_style | bit) : (m_style & ~bit); }
  void logFailedFace(const std::string& face, std::uint8_t size) const;
  CClippedSurface drawCell(std::uint32_t code, std::uint32_t color, std::uint32_t shadowColor,
                           std::uint32_t outlineColor);

  std::vector<std::shared_ptr<CFont>> m_fonts;
  std::shared_ptr<IGraphicsRenderer> m_renderer;
  std::shared_ptr<CFont> m_current;
  CharsetMode m_charsetMode;
  std::string m_faceName;
  std::uint8_t m_size = 0;
  std::uint8_t m_style = 0;
};

}  // namespace velmora
