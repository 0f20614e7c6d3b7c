// INI parsing as a five-state byte machine: between entries, section name, key,
// value and comment. Values keep backslashes; names use them as escapes.
#include "file/CIni.h"

#include <climits>
#include <cstdlib>

#include "core/TagValues.h"
#include "file/Charset.h"
#include "file/TextEncoding.h"

namespace velmora {

namespace {
// Between skips blanks and starts a section, comment or key. Comment runs to the end of the line.
// Section names and keys take backslash escapes; values end at a newline.
enum class State { Between, SectionName, Key, Value, Comment };

bool isBlank(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
}  // namespace

CIni::CIni() : m_charset(defaultCharset()) {}

void CIni::parse(const std::string& text) {
  parse(text.data(), text.size());
}

// On UTF-8 the charset switches for this parse and later ones, and a leading BOM is dropped;
// otherwise the current charset stays.
void CIni::parseDetectingUtf8(std::string text) {
  if (detectEncoding(text) == EncodingUtf8) {
    m_charset = CharsetUtf8;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  }
  parse(text);
}

// Pairs before any "[" go into the section named "". Each "[" stores the section gathered so far,
// so a repeated section name replaces the earlier one whole. Within a section a repeated key keeps
// the later value.
void CIni::parse(const char* text, std::size_t length) {
  const char* const end = text + length;
  State state = State::Between;
  std::string sectionName, key, value;
  Section section;
  bool keyPending = false;

  auto storePair = [&] {
    section[trim(key)] = trim(value);
    key.clear();
    value.clear();
    keyPending = false;
  };
  auto storeSection = [&] {
    m_sections[sectionName] = section;
    section.clear();
  };

  for (const char* p = text; p < end;) {
    const std::size_t charLength = characterLength(m_charset, p, end);
    // Multi-byte characters are skipped in Comment. In Between one starts a key, just as a
    // single-byte non-blank does.
    if (charLength > 1) {
      // Multi-byte characters are copied or skipped whole in every state.
      if (state == State::SectionName) sectionName.append(p, charLength);
      if (state == State::Key || state == State::Between) {
        key.append(p, charLength);
        keyPending = true;
        state = State::Key;
      }
      if (state == State::Value) value.append(p, charLength);
      p += charLength;
      continue;
    }
    const char c = *p++;
    switch (state) {
      case State::Between:
        if (isBlank(c)) break;
        if (c == ';') {
          state = State::Comment;
        } else if (c == '[') {
          storeSection();
          sectionName.clear();
          state = State::SectionName;
        } else {
          // Steps back so the Key state reads this byte again.
          --p;  // this byte starts a key
          keyPending = true;
          state = State::Key;
        }
        break;
      case State::SectionName:
        if (c == ']') {
          state = State::Between;
        } else if (c == '\\' && p < end) {
          sectionName += *p++;
        } else if (c != '\r') {
          sectionName += c;
        }
        break;
      case State::Key:
        // The first "=" ends the key; later "=" bytes belong to the value.
        if (c == '=') {
          state = State::Value;
        } else if (c == '\\' && p < end) {
          key += *p++;
        } else if (c != '\r') {
          key += c;
        }
        break;
      case State::Value:
        // The '\r' bytes are dropped, so CRLF lines work, and ";" is kept in a value: "a =
        // b;c\r\n" stores key "a" with value "b;c".
        if (c == '\n') {
          storePair();
          state = State::Between;
        } else if (c != '\r') {
          value += c;
        }
        break;
      case State::Comment:
        if (c == '\n') state = State::Between;
        break;
    }
  }
  // Covers text that ends without a newline: the last pair is stored, and a trailing key with no
  // "=" gets an empty value.
  if (keyPending) storePair();
  // Stores the last section, which no later "[" closes.
  storeSection();
}

std::string CIni::get(const std::string& section, const std::string& key) const {
  return get(section, key, "");
}

std::string CIni::get(const std::string& section, const std::string& key, const std::string& fallback) const {
  const auto foundSection = m_sections.find(section);
  if (foundSection == m_sections.end()) return fallback;
  const auto foundKey = foundSection->second.find(key);
  return foundKey == foundSection->second.end() ? fallback : foundKey->second;
}

// A missing or empty value gives the fallback; otherwise the text goes through tagvalue::integer.
int CIni::getInt(const std::string& section, const std::string& key, int fallback) const {
  const std::string value = get(section, key);
  return value.empty() ? fallback : parseInt(value);
}

// Any non-zero integer is true.
bool CIni::getBool(const std::string& section, const std::string& key, bool fallback) const {
  const std::string value = get(section, key);
  return value.empty() ? fallback : parseInt(value) != 0;
}

std::string CIni::trim(const std::string& text) {
  // Blank bytes are all ASCII, which never occur inside a multi-byte character of
  // the engine charsets as a lead byte; trail bytes of Shift_JIS start at 0x40.
  std::size_t first = 0, last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

int CIni::parseInt(const std::string& text) {
  return tagvalue::integer(text);
}

}  // namespace velmora
