// Character codes and the conversion tables from double-byte codes to Unicode.
#include "text/GlyphBitmap.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "file/Charset.h"
#include "file/TextEncoding.h"

namespace velmora {

// Example: left 2, width 12 and advance 13 grow the advance to 14.
void GlyphBitmap::widenCell() {
  advance = std::max(advance, left + width);
  cellHeight = std::max(cellHeight, top + rows);
}

namespace {

std::uint32_t decodeUtf8(const unsigned char* p, std::size_t available, std::size_t& length) {
  const unsigned char lead = p[0];
  int trail = 0;
  // The trailing bytes are counted from the lead byte's high bits after the first: 0xE3 (1110
  // 0011) gives 2. A continuation byte used as a lead gives 0.
  for (unsigned char mask = 0x40; (lead & mask) != 0 && trail < 5; mask >>= 1) ++trail;
  length = std::min<std::size_t>(available, std::size_t(trail) + 1);
  // Stray continuation bytes, leads announcing 4 or more trail bytes, and truncated sequences give
  // U+FFFD. length stays clamped to available, so the caller never steps past end.
  if (trail == 0 || trail > 3 || length < std::size_t(trail) + 1) return 0xFFFD;
  // The lead keeps only its payload bits: with 2 trail bytes the mask is 0x0F.
  std::uint32_t value = lead & (0x3F >> trail);
  for (int i = 1; i <= trail; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (p[i] & 0x3F);
  }
  if (value > 0x10FFFF) return 0xFFFD;
  // Supplementary characters are asked for by their first UTF-16 code unit.
  if (value > 0xFFFF) return 0xD800 + ((value - 0x10000) >> 10);
  return value;
}

// Unicode scalars of every code of a double-byte charset, built on first use: one
// conversion of the whole code space instead of one per glyph.
class CodeTable {
 public:
  // Indexed directly by code. Codes below 0x20, and codes whose conversion yields anything but
  // exactly one UTF-16 unit, stay 0.
  explicit CodeTable(int charset) : m_unicode(65536, 0) {
    for (std::uint32_t code = 0x20; code < 0x10000; ++code) {
      std::string bytes;
      if (code >= 0x100) {
        // Only lead byte plus trail byte pairs with a trail of at least 0x40 are converted.
        if (!isLeadByte(charset, static_cast<unsigned char>(code >> 8)) || (code & 0xFF) < 0x40) continue;
        bytes = {char(code >> 8), char(code & 0xFF)};
      } else {
        // A lone lead byte is not a whole character.
        if (isLeadByte(charset, static_cast<unsigned char>(code))) continue;
        bytes = {char(code)};
      }
      const std::u16string units = toUtf16(bytes, charset);
      if (units.size() == 1) m_unicode[code] = units[0];
    }
  }
  char32_t at(std::uint32_t code) const { return code < m_unicode.size() ? m_unicode[code] : 0; }

 private:
  std::vector<char16_t> m_unicode;
};

// EUC-JP has its own slot. Every other charset shares slot 0, which is built as Shift_JIS. Each
// table is built on first request.
const CodeTable& codeTable(int charset) {
  static std::unique_ptr<CodeTable> tables[2];
  std::unique_ptr<CodeTable>& table = tables[charset == CharsetEucJp ? 1 : 0];
  if (!table) table = std::make_unique<CodeTable>(charset == CharsetEucJp ? CharsetEucJp : CharsetShiftJis);
  return *table;
}

bool inRange(std::uint32_t code, std::uint32_t first, std::uint32_t last) {
  return code >= first && code <= last;
}

}  // namespace

std::uint32_t characterCode(CharsetMode mode, const char* text, const char* end, std::size_t* length) {
  std::size_t bytes = 0;
  std::uint32_t code = 0;
  // Null or empty text gives code 0 and length 0.
  if (text != nullptr && text < end) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const std::size_t available = std::size_t(end - text);
    if (mode == CharsetUtf8) {
      bytes = 1;
      code = p[0] < 0x80 ? p[0] : decodeUtf8(p, available, bytes);
    } else if (isLeadByte(mode, p[0]) && available >= 2) {
      bytes = 2;
      code = std::uint32_t(p[0]) << 8 | p[1];
    } else {
      bytes = 1;
      code = p[0];
    }
  }
  if (length != nullptr) *length = bytes;
  return code;
}

std::uint32_t fullWidthBlank(CharsetMode mode) {
  return mode == CharsetShiftJis ? 0x8140 : 0x3000;
}

bool isFullWidthBlank(CharsetMode mode, std::uint32_t code) {
  return code == 0x3000 || (mode == CharsetShiftJis && code == 0x8140);
}

bool isBlankCharacter(CharsetMode mode, std::uint32_t code) {
  return code == 0x20 || isFullWidthBlank(mode, code);
}

char32_t unicodeOfCode(CharsetMode mode, std::uint32_t code) {
  // Mode 2 codes are UTF-16 units, so a high surrogate passes through as its own value.
  if (mode == CharsetUtf8) return code <= 0xFFFF ? char32_t(code) : 0;
  // Codes below 0x80 are taken as they are, without the table.
  if (code < 0x80) return char32_t(code);
  return codeTable(mode).at(code);
}

bool isUprightInVerticalText(CharsetMode mode, std::uint32_t code) {
  // In modes 0 and 1, only double-byte codes are 0x100 or above.
  if (mode != CharsetUtf8) return code >= 0x100;
  // Supplementary characters arrive as high surrogates, which lie outside these ranges, so they
  // are laid sideways.
  return inRange(code, 0x1100, 0x115F) || inRange(code, 0x2E80, 0xA4CF) || inRange(code, 0xAC00, 0xD7A3) ||
         inRange(code, 0xF900, 0xFAFF) || inRange(code, 0xFE30, 0xFE4F) || inRange(code, 0xFF00, 0xFF60) ||
         inRange(code, 0xFFE0, 0xFFE6);
}

}  // namespace velmora
