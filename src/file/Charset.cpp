// Lead-byte rules of the three charset codes and the character-stepping text helpers.
#include "file/Charset.h"

#include <atomic>
#include <utility>

namespace velmora {

namespace {
// Relaxed order is enough because only the integer itself is shared; it publishes no other data.
std::atomic<int> g_defaultCharset{CharsetUtf8};

// The length a UTF-8 lead byte announces. A stray trail byte, an overlong lead (C0, C1)
// and the bytes F5-FF, which begin no character, count as one invalid character.
std::size_t utf8SequenceLength(unsigned char lead) {
  // E3 gives 3, C2 gives 2 and F0 gives 4; the bytes 80-BF, C0 and C1 give 1.
  if (lead < 0xC2 || lead > 0xF4) return 1;
  return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// At the end of text this returns 0, so callers use it only at a position inside text.
std::size_t lengthAt(int charset, const std::string& text, std::size_t position) {
  return characterLength(charset, text.data() + position, text.data() + text.size());
}

// True when the character of text at position equals one of the characters of set.
bool characterInSet(int charset, const std::string& text, std::size_t position, std::size_t length,
                    const std::string& set) {
  // The set is walked one character at a time, and a match needs equal lengths, so a single byte
  // never matches part of a multi-byte set member.
  for (std::size_t at = 0; at < set.size();) {
    const std::size_t setLength = lengthAt(charset, set, at);
    if (setLength == length && text.compare(position, length, set, at, setLength) == 0) return true;
    at += setLength;
  }
  return false;
}

std::string mapAsciiLetters(int charset, std::string text, char first, char last, int shift) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = lengthAt(charset, text, at);
    // Only one-byte characters change: in Shift_JIS the pair 82 61 has length 2, so its trail byte
    // 61 is kept.
    if (length == 1 && text[at] >= first && text[at] <= last) text[at] = static_cast<char>(text[at] + shift);
    at += length;
  }
  return text;
}
}  // namespace

int defaultCharset() {
  return g_defaultCharset.load(std::memory_order_relaxed);
}

void setDefaultCharset(int charset) {
  g_defaultCharset.store(charset, std::memory_order_relaxed);
}

bool isLeadByte(int charset, unsigned char byte) {
  switch (charset) {
    case CharsetShiftJis:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case CharsetEucJp:
      return (byte >= 0xA1 && byte <= 0xF4) || byte == 0x8E;
    case CharsetUtf8:
      // Every high byte counts as a lead here; utf8SequenceLength then turns stray trail bytes and
      // invalid leads into one-byte characters.
      return byte >= 0x80;
    default:
      return false;
  }
}

bool isTrailByte(int charset, unsigned char byte) {
  switch (charset) {
    case CharsetShiftJis:
      return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
    case CharsetEucJp:
      return byte >= 0xA1 && byte <= 0xFE;
    case CharsetUtf8:
      return byte >= 0x80 && byte <= 0xBF;
    default:
      return false;
  }
}

std::size_t characterLength(int charset, const char* text, const char* end) {
  if (text >= end) return 0;
  const auto lead = static_cast<unsigned char>(*text);
  std::size_t length = 1;
  // A Shift_JIS or EUC-JP lead always announces two bytes.
  if (isLeadByte(charset, lead)) length = charset == CharsetUtf8 ? utf8SequenceLength(lead) : 2;
  const auto available = static_cast<std::size_t>(end - text);
  // A sequence cut by end is first clipped to the bytes present, so E3 81 at the end gives 2
  // before the trail check. A Shift_JIS lead 82 followed by a quote (22) gives 1, since 22 is no
  // trail byte.
  if (length > available) length = available;
  // A character cut short ends before the first byte that cannot continue it, so a
  // broken character never swallows the quote, bracket or newline after it.
  for (std::size_t i = 1; i < length; ++i)
    if (!isTrailByte(charset, static_cast<unsigned char>(text[i]))) return i;
  return length;
}

bool isCompleteCharacter(int charset, const char* text, const char* end) {
  if (text >= end) return false;
  const auto lead = static_cast<unsigned char>(*text);
  // A UTF-8 high byte whose announced length is 1 is never complete; otherwise every announced
  // trail byte must be present and valid.
  if (charset == CharsetUtf8 && lead >= 0x80)
    return utf8SequenceLength(lead) > 1 && characterLength(charset, text, end) == utf8SequenceLength(lead);
  if (isLeadByte(charset, lead)) return characterLength(charset, text, end) == 2;
  return true;
}

std::size_t findBytes(int charset, const std::string& text, const std::string& needle, std::size_t start) {
  if (start > text.size()) return std::string::npos;
  // Stepping by whole characters keeps matches on boundaries. An empty needle matches on the first
  // pass, so with start equal to the size, that size is returned.
  for (std::size_t at = start; at + needle.size() <= text.size();) {
    if (text.compare(at, needle.size(), needle) == 0) return at;
    at += lengthAt(charset, text, at);
  }
  return std::string::npos;
}

std::size_t findFirstOf(int charset, const std::string& text, const std::string& set, std::size_t start) {
  for (std::size_t at = start; at < text.size();) {
    const std::size_t length = lengthAt(charset, text, at);
    if (characterInSet(charset, text, at, length, set)) return at;
    at += length;
  }
  return std::string::npos;
}

std::size_t findLastOf(int charset, const std::string& text, const std::string& set) {
  std::size_t found = std::string::npos;
  // Each scan resumes after the whole character just found, so the last hit wins, and a trail byte
  // equal to a set member is never reported.
  for (std::size_t at = findFirstOf(charset, text, set); at != std::string::npos;
       at = findFirstOf(charset, text, set, at + lengthAt(charset, text, at)))
    found = at;
  return found;
}

std::vector<std::string> splitText(int charset, const std::string& text, const std::string& separators) {
  std::vector<std::string> fields;
  std::size_t fieldStart = 0;
  // "a,,b" split at "," gives "a", "" and "b". A trailing separator adds a final empty field, and
  // a multi-byte separator is skipped by its full length.
  for (std::size_t at = findFirstOf(charset, text, separators); at != std::string::npos;) {
    fields.push_back(text.substr(fieldStart, at - fieldStart));
    fieldStart = at + lengthAt(charset, text, at);
    at = findFirstOf(charset, text, separators, fieldStart);
  }
  fields.push_back(text.substr(fieldStart));
  return fields;
}

std::string toUpperAscii(int charset, std::string text) {
  // 'A' - 'a' is -32, so 'q' becomes 'Q'.
  return mapAsciiLetters(charset, std::move(text), 'a', 'z', 'A' - 'a');
}

std::string toLowerAscii(int charset, std::string text) {
  return mapAsciiLetters(charset, std::move(text), 'A', 'Z', 'a' - 'A');
}

}  // namespace velmora
