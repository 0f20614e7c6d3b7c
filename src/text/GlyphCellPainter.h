// Paints one glyph cell: shadow, outline, glyph, then underline and strikeout, into a
// transparent rectangle of a 32-bit surface (bytes B, G, R, A). The cell is
// advance + grow wide and cell height + grow high (grow: 1 for a shadow, 2 for an
// outline); nothing is written outside it.
#pragma once

#include <cstdint>

#include "core/TRect.h"
#include "text/GlyphBitmap.h"

namespace velmora {

class ISurface;

struct GlyphCellStyle {
  bool underline = false, strikeout = false, shadow = false, outline = false;
  std::uint32_t color = 0, shadowColor = 0, outlineColor = 0;  // 0xRRGGBB
  int underscoreSize = 0, underscorePosition = 0;
  int strikeoutSize = 0, strikeoutPosition = 0;
};

// Extra width and height the shadow and outline add to a cell.
int glyphCellGrow(bool shadow, bool outline);

void paintGlyphCell(ISurface& surface, const TRect<int>& cell, const GlyphBitmap& glyph,
                    const GlyphCellStyle& style);

// "Over" of a colour (0xRRGGBB) with coverage onto a B, G, R, A pixel, in the integer
// arithmetic the cells are defined with.
void blendOver(std::uint8_t* pixel, std::uint32_t color, int coverage);

}  // namespace velmora
