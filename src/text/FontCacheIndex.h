// The "index.dat" file of a saved glyph cache: a u32 count, then per entry the key
// (face as u32 length + bytes, colour, shadow colour, outline colour, code word), the
// page number and the cell rectangle (left, top, right, bottom as f32), all
// little-endian. One field list serves writing and reading, so they cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct FontCacheIndexEntry {
  std::string face;
  std::uint32_t color = 0, shadowColor = 0, outlineColor = 0, codeWord = 0;
  std::uint32_t page = 0;
  float left = 0, top = 0, right = 0, bottom = 0;
};

std::vector<std::uint8_t> writeFontCacheIndex(const std::vector<FontCacheIndexEntry>& entries);
// True on failure (truncated data, a count or face length that overruns the file, bytes
// left over, a rectangle that is not finite or inside out), with the reason in error.
bool readFontCacheIndex(const std::uint8_t* data, std::size_t size, std::vector<FontCacheIndexEntry>& entries,
                        std::string& error);

}  // namespace velmora
