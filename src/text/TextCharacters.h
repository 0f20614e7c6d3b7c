// Character stepping for message text: where each character of a charset mode ends,
// whether its bytes form a valid character, the character code fonts are asked for,
// and the unbreakable units a text is cut into for layout. Invalid bytes are reported
// one at a time, so a broken sequence never swallows the characters after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace velmora {

struct TTextCharacter {
  std::size_t length = 0;  // bytes; 0 only at the end of the text
  bool valid = false;      // false: a stray or cut-off byte, taken alone (length 1)
};

// The character that starts at position: in mode 0 a Shift_JIS lead byte 0x81-0x9F or
// 0xE0-0xFC with a trail byte 0x40-0x7E or 0x80-0xFC, in mode 1 an EUC-JP pair, in mode 2
// a UTF-8 sequence of two to four bytes; any other byte is a character of its own.
TTextCharacter textCharacterAt(int charsetMode, const std::string& text, std::size_t position);

// The code a font is asked for: lead byte x 256 + trail byte in modes 0 and 1, the
// first UTF-16 code unit in mode 2, the byte itself for a single byte.
std::uint32_t textCharacterCode(int charsetMode, const char* character, std::size_t length);

// The full-width blank of the mode (0x8140 in Shift_JIS, 0x3000 otherwise).
std::uint32_t fullWidthBlankCode(int charsetMode);

using TTextCharacterSet = std::unordered_set<std::string>;

// The layout unit that starts at position (a valid character there). With word parts,
// the longest run of word-part characters, else the one character; without them, one
// multi-byte character, a run of ASCII letters, or one other byte. At most maxBytes
// long, ending on a character boundary; invalid bytes end a run.
std::size_t textUnitLength(int charsetMode, const std::string& text, std::size_t position,
                           const TTextCharacterSet& wordParts, std::size_t maxBytes = 1023);

// The characters of text, each a member; invalid bytes are left out.
TTextCharacterSet textCharacterSet(int charsetMode, const std::string& text);

}  // namespace velmora
