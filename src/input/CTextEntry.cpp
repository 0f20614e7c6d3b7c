// Editing a one-line UTF-8 text.
#include "input/CTextEntry.h"

#include <cstdint>

namespace velmora {

namespace {
bool isContinuation(unsigned char byte) {
  // Continuation bytes have the pattern 10xxxxxx; every other byte starts a character.
  return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 character at text[at], or 0 when the bytes there form none
// (stray continuation, truncated sequence, overlong form, surrogate, beyond U+10FFFF).
std::size_t validCharacterLength(const std::string& text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  // Leads C0 and C1 could only give overlong two-byte forms and F5 and above only values past
  // U+10FFFF, so leaving them out means length 2 needs no code check later.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(byte(at + i))) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // A decoded value below the smallest value of its length is an overlong form: E0 80 80 decodes
  // to 0, below 0x800, and is rejected.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}
}  // namespace

std::string CTextEntry::cleanUtf8(const std::string& text) {
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = validCharacterLength(text, at);
    if (length == 0) {
      // An invalid byte is skipped alone, so decoding resumes at the next byte and a valid
      // character right after it is kept.
      ++at;
      continue;
    }
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // Single-byte characters below 0x20 and 0x7F are control characters and are dropped;
    // multi-byte characters are always kept.
    if (length > 1 || (lead >= 0x20 && lead != 0x7F)) clean.append(text, at, length);
    at += length;
  }
  return clean;
}

std::size_t CTextEntry::countCharacters(const std::string& utf8) {
  std::size_t count = 0;
  // Counting bytes that are not continuation bytes equals counting characters only because stored
  // texts have been cleaned.
  for (unsigned char byte : utf8)
    if (!isContinuation(byte)) ++count;
  return count;
}

std::size_t CTextEntry::byteOffset(const std::string& utf8, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t seen = 0; offset < utf8.size(); ++offset) {
    if (isContinuation(static_cast<unsigned char>(utf8[offset]))) continue;
    // In "aé" (61 C3 A9), index 1 gives offset 1 and index 2 runs off the end and gives 3, the
    // size.
    if (seen++ == index) return offset;
  }
  return utf8.size();
}

void CTextEntry::setText(const std::string& text) {
  m_text = cleanUtf8(text);
  m_caret = m_text.size();
  m_composition.clear();
  m_compositionCaret = 0;
}

void CTextEntry::commit(const std::string& text) {
  const std::string clean = cleanUtf8(text);
  m_text.insert(m_caret, clean);
  m_caret += clean.size();
  m_composition.clear();
  m_compositionCaret = 0;
}

void CTextEntry::compose(const std::string& text, int caret) {
  m_composition = cleanUtf8(text);
  // A negative caret is treated as 0; m_text and its caret stay as they are while composing.
  m_compositionCaret = byteOffset(m_composition, caret < 0 ? 0 : static_cast<std::size_t>(caret));
}

std::size_t CTextEntry::previousBoundary(std::size_t offset) const {
  // Steps back at least one byte, then over continuation bytes to the lead byte; at offset 0 it
  // stays 0.
  while (offset > 0 && isContinuation(static_cast<unsigned char>(m_text[--offset]))) {
  }
  return offset;
}

std::size_t CTextEntry::nextBoundary(std::size_t offset) const {
  if (offset >= m_text.size()) return m_text.size();
  while (++offset < m_text.size() && isContinuation(static_cast<unsigned char>(m_text[offset]))) {
  }
  return offset;
}

bool CTextEntry::press(Key key) {
  if (compositionOpen()) return false;
  const std::size_t before = m_caret;
  const std::size_t length = m_text.size();
  switch (key) {
    case BACKSPACE: {
      const std::size_t start = previousBoundary(m_caret);
      m_text.erase(start, m_caret - start);
      m_caret = start;
      break;
    }
    case DELETE:
      m_text.erase(m_caret, nextBoundary(m_caret) - m_caret);
      break;
    case LEFT:
      m_caret = previousBoundary(m_caret);
      break;
    case RIGHT:
      m_caret = nextBoundary(m_caret);
      break;
    case HOME:
      m_caret = 0;
      break;
    case END:
      m_caret = m_text.size();
      break;
  }
  // Backspace at offset 0 or Delete at the end changes neither caret nor length and reports false.
  return m_caret != before || m_text.size() != length;
}

}  // namespace velmora
