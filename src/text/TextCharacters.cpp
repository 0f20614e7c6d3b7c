// Lead- and trail-byte rules of the three charset modes and the unit splitting of
// message text.
#include "text/TextCharacters.h"

namespace velmora {

namespace {

bool inRange(unsigned char byte, unsigned char first, unsigned char last) {
  return byte >= first && byte <= last;
}

unsigned char byteAt(const std::string& text, std::size_t position) {
  return static_cast<unsigned char>(text[position]);
}

// Returns 1 for a byte that is not a lead byte, and 2 for a lead byte followed by a trail byte
// inside the text. It returns 0 for a lead byte at the end of the text or one followed by a
// non-trail byte; textCharacterAt turns that 0 into an invalid one-byte character.
std::size_t doubleByteLength(const std::string& text, std::size_t position, bool lead,
                             bool (*isTrail)(unsigned char)) {
  if (!lead) return 1;
  if (position + 1 < text.size() && isTrail(byteAt(text, position + 1))) return 2;
  return 0;
}

// 0x7F is not a trail byte, so a lead byte followed by it is taken as invalid.
bool isShiftJisTrail(unsigned char byte) {
  return inRange(byte, 0x40, 0x7E) || inRange(byte, 0x80, 0xFC);
}

bool isEucTrail(unsigned char byte) {
  return inRange(byte, 0xA1, 0xFE);
}

// Length of a well-formed UTF-8 sequence at position, 0 when it is not one.
std::size_t utf8Length(const std::string& text, std::size_t position) {
  const unsigned char lead = byteAt(text, position);
  if (lead < 0x80) return 1;
  // 0xC0, 0xC1, 0xF5 to 0xFF and the continuation bytes 0x80 to 0xBF start no sequence and give 0.
  // For example, C3 A9 gives 2 and E3 81 82 gives 3.
  const std::size_t length = inRange(lead, 0xC2, 0xDF)   ? 2
                             : inRange(lead, 0xE0, 0xEF) ? 3
                             : inRange(lead, 0xF0, 0xF4) ? 4
                                                         : 0;
  // A sequence that would run past the end of the text counts as cut off.
  if (length == 0 || position + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byteAt(text, position + i) & 0xC0) != 0x80) return 0;
  return length;
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

TTextCharacter textCharacterAt(int charsetMode, const std::string& text, std::size_t position) {
  // A length of 0 marks the end of the text; this is the only case where the length is 0.
  if (position >= text.size()) return {0, false};
  const unsigned char lead = byteAt(text, position);
  std::size_t length = 1;
  // A mode other than 0, 1 or 2 keeps the length at 1, so every byte is a valid character of its
  // own.
  switch (charsetMode) {
    case 0:
      length = doubleByteLength(text, position, inRange(lead, 0x81, 0x9F) || inRange(lead, 0xE0, 0xFC),
                                isShiftJisTrail);
      break;
    case 1:
      length = doubleByteLength(text, position, inRange(lead, 0xA1, 0xFE) || lead == 0x8E, isEucTrail);
      break;
    case 2:
      length = utf8Length(text, position);
      break;
    default:
      break;
  }
  // A broken sequence becomes one invalid byte, so a scan always moves forward by at least one.
  if (length == 0) return {1, false};
  return {length, true};
}

std::uint32_t textCharacterCode(int charsetMode, const char* character, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(character);
  if (length == 0) return 0;
  if (length == 1) return bytes[0];
  // For example, the Shift_JIS pair 0x82 0xA0 gives 0x82 * 256 + 0xA0 = 0x82A0.
  if (charsetMode != 2) return bytes[0] * 256u + bytes[1];
  // The lead byte keeps 0x7F >> length bits: 0x1F for two bytes, 0x0F for three and 0x07 for four.
  // For example, E3 81 82 gives 3, then 0xC1, then 0x3042; U+1F600 comes back as 0xD83D.
  std::uint32_t point = bytes[0] & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (bytes[i] & 0x3Fu);
  // A character beyond the basic plane is asked for by its high surrogate.
  if (point > 0xFFFF) return 0xD800 + ((point - 0x10000) >> 10);
  return point;
}

std::uint32_t fullWidthBlankCode(int charsetMode) {
  return charsetMode == 0 ? 0x8140 : 0x3000;
}

std::size_t textUnitLength(int charsetMode, const std::string& text, std::size_t position,
                           const TTextCharacterSet& wordParts, std::size_t maxBytes) {
  const TTextCharacter first = textCharacterAt(charsetMode, text, position);
  // An invalid first byte is a unit of its own, with length 1.
  if (!first.valid) return first.length;
  // With word parts, a character belongs to a run only when its exact bytes are a member of the
  // set. Without them, only single ASCII letters do, so a multi-byte character is always a unit of
  // its own.
  auto inRun = [&](std::size_t at, std::size_t length) {
    if (!wordParts.empty()) return wordParts.count(text.substr(at, length)) != 0;
    return length == 1 && isAsciiLetter(text[at]);
  };
  if (!inRun(position, first.length)) return first.length;
  std::size_t end = position + first.length;
  while (end < text.size()) {
    const TTextCharacter next = textCharacterAt(charsetMode, text, end);
    // The first character is always taken. After it, the run stops before an invalid byte, before
    // a character outside the run, or before the character that would make the unit longer than
    // maxBytes. For example, "Hello, x" gives 5.
    if (!next.valid || end + next.length - position > maxBytes || !inRun(end, next.length)) break;
    end += next.length;
  }
  return end - position;
}

TTextCharacterSet textCharacterSet(int charsetMode, const std::string& text) {
  TTextCharacterSet set;
  for (std::size_t at = 0; at < text.size();) {
    const TTextCharacter character = textCharacterAt(charsetMode, text, at);
    // Each character is inserted once, whatever number of times it repeats.
    if (character.valid) set.insert(text.substr(at, character.length));
    at += character.length;
  }
  return set;
}

}  // namespace velmora
