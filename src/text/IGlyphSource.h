// IGlyphSource: what the text layout needs from a message layer's fonts. It selects a
// face, size and style and hands out finished glyph cells (glyph, shadow, outline and
// lines already drawn), so a cell's size is the character's advance and cell height
// plus the growth of shadow (1 pixel) and outline (2 pixels). All sizes are pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/TRect.h"
#include "render/ISurface.h"

namespace velmora {

// One character's image: a rectangle of a shared (atlas) surface. A cell without a
// surface is empty: the character could not be drawn and takes no room of its own.
struct TGlyphCell {
  std::shared_ptr<ISurface> surface;
  TRect<float> rect;

  bool empty() const { return !surface; }
  float width() const { return surface ? rect.width : 0.0f; }
  float height() const { return surface ? rect.height : 0.0f; }
};

class IGlyphSource {
 public:
  // Style bits as the source keeps them.
  enum : std::uint8_t {
    STYLE_BOLD = 1,
    STYLE_ITALIC = 2,
    STYLE_UNDERLINE = 4,
    STYLE_STRIKEOUT = 8,
    STYLE_SHADOW = 16,
    STYLE_OUTLINE = 32,
  };

  virtual ~IGlyphSource() = default;

  virtual int getCharsetMode() const = 0;
  // Also passed on to the fonts behind the source.
  virtual void setCharsetMode(int charsetMode) = 0;

  // The face, size and style last set, so a caller can skip setFont when nothing changed.
  virtual const std::string& getFace() const = 0;
  virtual std::uint8_t getSize() const = 0;
  virtual std::uint8_t getStyle() const = 0;

  // Opens face at size with the four font style bits; true on failure, and the font
  // in use stays what it was. Shadow and outline are left as they are.
  virtual bool setFont(const std::string& face, std::uint8_t size, bool bold, bool italic, bool underline,
                       bool strikeout) = 0;
  // Sets the shadow and outline bits of the style.
  virtual void setEffects(bool shadow, bool outline) = 0;

  // The cell of a character code (textCharacterCode) in the colours (0xRRGGBB); empty
  // when there is no font or no glyph for the code.
  virtual TGlyphCell getChar(std::uint32_t code, std::uint32_t color, std::uint32_t shadowColor,
                             std::uint32_t outlineColor) = 0;
};

}  // namespace velmora
