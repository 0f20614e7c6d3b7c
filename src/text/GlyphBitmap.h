// GlyphBitmap: one glyph image with the metrics of its character cell, as a font hands
// it out; and the character codes fonts are asked for. The pixels belong to the font and
// stay valid until its next call. After widenCell the image always fits inside the cell.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// The character-set mode of fonts and renderers: the charset codes of file/Charset.h
// (0 Shift_JIS, 1 EUC-JP, 2 UTF-8).
using CharsetMode = int;

struct GlyphBitmap {
  const std::uint8_t* pixels = nullptr;  // first row of the image
  int advance = 0;                       // distance to the next character
  int cellHeight = 0;
  int left = 0, top = 0;  // image offset inside the cell, never negative
  int width = 0, rows = 0;
  int bytesPerPixel = 0;  // 0 no image, 1 coverage, 4 colour (B, G, R, A)
  int pitch = 0;          // bytes from one row to the next

  // Grows the cell so that the image fits: advance >= left + width, cellHeight >= top + rows.
  void widenCell();
  // Coverage of the pixel at (x, y) of the image: the byte, or the alpha of a colour pixel.
  std::uint8_t coverage(int x, int y) const {
    const std::uint8_t* row = pixels + std::ptrdiff_t(y) * pitch;
    return bytesPerPixel == 4 ? row[x * 4 + 3] : row[x];
  }
};

// The character code of the character that starts at text (never reading past end):
// modes 0 and 1 give lead byte * 256 + trail byte for a double-byte character, else the
// byte; mode 2 gives the first UTF-16 code unit of the UTF-8 character (a malformed
// sequence gives U+FFFD). length receives the bytes of the character.
std::uint32_t characterCode(CharsetMode mode, const char* text, const char* end,
                            std::size_t* length = nullptr);

// The full-width blank: 0x8140 in mode 0, 0x3000 otherwise. 0x3000 counts in every mode.
std::uint32_t fullWidthBlank(CharsetMode mode);
bool isFullWidthBlank(CharsetMode mode, std::uint32_t code);
// The half-width and full-width blanks, which renderers leave without pixels.
bool isBlankCharacter(CharsetMode mode, std::uint32_t code);

// The Unicode scalar of a character code (mode 0 and 1 codes converted from their
// charset through a table built once); 0 when the code has no counterpart.
char32_t unicodeOfCode(CharsetMode mode, std::uint32_t code);

// Whether a code stands upright in vertical writing (full-width: double-byte codes in
// modes 0 and 1; the East Asian wide ranges in mode 2).
bool isUprightInVerticalText(CharsetMode mode, std::uint32_t code);

}  // namespace velmora
