// The drawing steps of a glyph cell. The cell is fresh (transparent) when painting
// starts, so the first layer drawn may write pixels instead of blending them.
#include "text/GlyphCellPainter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/ISurface.h"

namespace velmora {

namespace {

// Pixel access to the cell; everything outside the cell is ignored. Rows are asked of
// the surface as they are needed: a cell is painted once, so a table of row pointers
// would cost an allocation per glyph for nothing.
class CellPixels {
 public:
  CellPixels(ISurface& surface, const TRect<int>& cell)
      : m_surface(surface), m_left(cell.left), m_top(cell.top), m_width(cell.width), m_height(cell.height) {}
  int width() const { return m_width; }
  int height() const { return m_height; }
  std::uint8_t* at(int x, int y) {
    if (x < 0 || x >= m_width) return nullptr;
    std::uint8_t* const line = row(y);
    return line == nullptr ? nullptr : line + std::size_t(x) * 4;
  }
  // The row y of the cell (nullptr outside it).
  std::uint8_t* row(int y) {
    if (y < 0 || y >= m_height) return nullptr;
    std::uint8_t* const line = m_surface.getRow(m_top + y);
    return line == nullptr ? nullptr : line + std::size_t(m_left) * 4;
  }

 private:
  ISurface& m_surface;
  int m_left, m_top, m_width, m_height;
};

void writePixel(std::uint8_t* pixel, std::uint32_t color, int alpha) {
  pixel[0] = std::uint8_t(color);
  pixel[1] = std::uint8_t(color >> 8);
  pixel[2] = std::uint8_t(color >> 16);
  pixel[3] = std::uint8_t(alpha);
}

std::uint32_t colorOfPixel(const std::uint8_t* pixel) {
  return std::uint32_t(pixel[0]) | std::uint32_t(pixel[1]) << 8 | std::uint32_t(pixel[2]) << 16;
}

// Fills whole rows of the cell, from first over count rows, opaque.
void fillRows(CellPixels& cell, int first, int count, std::uint32_t color) {
  for (int y = first; y < first + count; ++y)
    for (int x = 0; x < cell.width(); ++x)
      if (std::uint8_t* pixel = cell.at(x, y)) writePixel(pixel, color, 255);
}

void fillLines(CellPixels& cell, const GlyphCellStyle& style, int offset, std::uint32_t color) {
  if (style.underline) fillRows(cell, offset + style.underscorePosition, style.underscoreSize, color);
  if (style.strikeout) fillRows(cell, offset + style.strikeoutPosition, style.strikeoutSize, color);
}

bool hasImage(const GlyphBitmap& glyph) {
  return glyph.pixels != nullptr && glyph.width > 0 && glyph.rows > 0 && glyph.bytesPerPixel != 0;
}

void paintShadow(CellPixels& cell, const GlyphBitmap& glyph, const GlyphCellStyle& style, int s) {
  if (hasImage(glyph))
    for (int y = 0; y < glyph.rows; ++y)
      for (int x = 0; x < glyph.width; ++x)
        if (std::uint8_t* pixel = cell.at(glyph.left + s + x, glyph.top + s + y))
          writePixel(pixel, style.shadowColor, glyph.coverage(x, y));
  fillLines(cell, style, s, style.shadowColor);
}

void raiseMaskRows(std::vector<std::uint8_t>& mask, int width, int height, int first, int count) {
  for (int r = first; r < first + count; ++r)
    for (int row : {r, r + 2})
      if (row >= 0 && row < height) std::fill_n(mask.begin() + std::ptrdiff_t(row) * width, width, 255);
}

void paintOutline(CellPixels& cell, const GlyphBitmap& glyph, const GlyphCellStyle& style, bool blend) {
  const int width = cell.width(), height = cell.height();
  std::vector<std::uint8_t> mask(std::size_t(width) * height, 0);
  if (hasImage(glyph))
    for (int y = 0; y < glyph.rows; ++y)
      for (int x = 0; x < glyph.width; ++x) {
        const std::uint8_t v = glyph.coverage(x, y);
        if (v == 0) continue;
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx) {
            const int mx = glyph.left + x + dx, my = glyph.top + y + dy;
            if (mx < width && my < height) {
              std::uint8_t& m = mask[std::size_t(my) * width + mx];
              m = std::max(m, v);
            }
          }
      }
  if (style.underline) raiseMaskRows(mask, width, height, style.underscorePosition, style.underscoreSize);
  if (style.strikeout) raiseMaskRows(mask, width, height, style.strikeoutPosition, style.strikeoutSize);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = cell.at(x, y);
      const std::uint8_t m = mask[std::size_t(y) * width + x];
      if (pixel == nullptr) continue;
      if (blend)
        blendOver(pixel, style.outlineColor, m);
      else
        writePixel(pixel, style.outlineColor, m);
    }
}

// The common case, a coverage glyph written into a fresh cell: one word per pixel, the
// colour with the coverage as alpha.
void writeCoverageRow(std::uint8_t* out, const std::uint8_t* coverage, int count, std::uint32_t color) {
  for (int x = 0; x < count; ++x) {
    const std::uint32_t word = color | std::uint32_t(coverage[x]) << 24;
    std::memcpy(out + std::size_t(x) * 4, &word, 4);
  }
}

void paintGlyph(CellPixels& cell, const GlyphBitmap& glyph, const GlyphCellStyle& style, int o, bool blend) {
  if (!hasImage(glyph)) return;
  // The part of the image that lies inside the cell.
  const int x0 = std::max(0, -(glyph.left + o)), x1 = std::min(glyph.width, cell.width() - glyph.left - o);
  for (int y = 0; y < glyph.rows; ++y) {
    std::uint8_t* out = cell.row(glyph.top + o + y);
    if (out == nullptr) continue;
    out += std::ptrdiff_t(glyph.left + o) * 4;
    const std::uint8_t* row = glyph.pixels + std::ptrdiff_t(y) * glyph.pitch;
    if (!blend && glyph.bytesPerPixel == 1) {
      if (x1 > x0) writeCoverageRow(out + std::ptrdiff_t(x0) * 4, row + x0, x1 - x0, style.color);
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* pixel = out + x * 4;
      if (glyph.bytesPerPixel == 4) {
        const std::uint8_t* source = row + x * 4;
        if (blend)
          blendOver(pixel, colorOfPixel(source), source[3]);
        else
          std::copy(source, source + 4, pixel);
      } else if (blend) {
        blendOver(pixel, style.color, row[x]);
      } else {
        writePixel(pixel, style.color, row[x]);
      }
    }
  }
}

}  // namespace

int glyphCellGrow(bool shadow, bool outline) {
  return (shadow ? 1 : 0) + (outline ? 2 : 0);
}

void blendOver(std::uint8_t* pixel, std::uint32_t color, int coverage) {
  const int t = coverage, da = pixel[3];
  const int a = t + (da * (255 - t) / 256);
  pixel[3] = std::uint8_t(a);
  if (a == 0) return;
  // The colour is divided by the new alpha as a fraction (a / 255 in floating point).
  const double scale = a / 255.0;
  for (int c = 0; c < 3; ++c) {
    const int dc = pixel[c], sc = int((color >> (8 * c)) & 0xFF);
    const int sum = (dc * da / 256) * (255 - t) / 256 + sc * t / 256;
    pixel[c] = std::uint8_t(std::min(255.0, sum / scale));
  }
}

void paintGlyphCell(ISurface& surface, const TRect<int>& cell, const GlyphBitmap& glyph,
                    const GlyphCellStyle& style) {
  CellPixels pixels(surface, cell);
  const int o = style.outline ? 1 : 0, s = style.outline ? 3 : 1;
  if (style.shadow) paintShadow(pixels, glyph, style, s);
  if (style.outline) paintOutline(pixels, glyph, style, style.shadow);
  paintGlyph(pixels, glyph, style, o, style.shadow || style.outline);
  fillLines(pixels, style, o, style.color);
}

}  // namespace velmora
