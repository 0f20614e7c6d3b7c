// The tokenizer's readers. Hot loops (text runs, tokens) scan with byte tables and
// append whole spans, so a byte costs a table lookup rather than a call.
#include "script/CScriptParser.h"

#include <cstring>

#include "file/Charset.h"

namespace velmora {

namespace {
// The cast to unsigned char makes bytes 0x80 and above index 128 to 255 rather than a negative
// slot.
CScriptParser::ByteSet byteSet(const char* bytes, std::size_t count) {
  CScriptParser::ByteSet set{};
  for (std::size_t i = 0; i < count; ++i) set[static_cast<unsigned char>(bytes[i])] = true;
  return set;
}

bool isLatinLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length test comes first, so memcmp never reads past end even when a marker is longer than
// the text left.
bool startsWith(const char* p, const char* end, const std::string& marker) {
  return static_cast<std::size_t>(end - p) >= marker.size() &&
         std::memcmp(p, marker.data(), marker.size()) == 0;
}
}  // namespace

// The tables must exist before any reader runs, since every scan indexes them.
CScriptParser::CScriptParser() : m_charset(defaultCharset()) {
  rebuildTables();
}

// m_end comes from strlen, so for "ab\0cd" it stops at offset 2. parse() later compares it with
// the real size to report the zero byte.
void CScriptParser::setText(std::string text) {
  m_text = std::move(text);
  m_position = m_text.data();
  m_end = m_position + std::strlen(m_text.c_str());
  m_line = 1;
  m_atLineStart = 1;
}

void CScriptParser::setCharset(int charset) {
  m_charset = charset;
  rebuildTables();
}

void CScriptParser::setImmediateCharacters(const std::string& characters) {
  m_immediateCharacters = characters;
  rebuildTables();
}

// The string is split into whole characters with the charset current at this call. A later
// setCharset rebuilds the tables but does not split these entries again.
void CScriptParser::setLineStartCharacters(const std::string& characters) {
  m_lineStartCharacters.clear();
  const char* const end = characters.data() + characters.size();
  for (const char* p = characters.data(); p < end;) {
    const std::size_t length = characterLength(m_charset, p, end);
    m_lineStartCharacters.emplace(p, length);
    p += length;
  }
  rebuildTables();
}

void CScriptParser::addLineStartCharacter(const std::string& character) {
  // A script may repeat the directive that adds one as often as it likes: the set stays
  // one entry per character, and only its first byte's mark changes.
  if (character.empty()) return;
  m_lineStartCharacters.insert(character);
  m_isLineStart[static_cast<unsigned char>(character[0])] = true;
}

void CScriptParser::addTagCharacters(char open, char close) {
  m_tagCharacters.emplace_back(open, close);
  rebuildTables();
}

void CScriptParser::addLineComment(const std::string& marker) {
  if (marker.empty()) return;
  m_lineComments.push_back(marker);
  rebuildTables();
}

void CScriptParser::addBlockComment(const std::string& open, const std::string& close) {
  if (open.empty() || close.empty()) return;
  m_blockComments.push_back({open, close});
  rebuildTables();
}

// Every table derives from the charset and the syntax sets, so each setter that changes either
// calls this again.
void CScriptParser::rebuildTables() {
  for (int byte = 0; byte < 256; ++byte) {
    // 0xA1 continues a character in every charset, so the probe gives the length the
    // lead byte announces.
    char probe[8];
    std::memset(probe, 0xA1, sizeof probe);
    probe[0] = static_cast<char>(byte);
    m_characterLength[byte] =
        static_cast<unsigned char>(characterLength(m_charset, probe, probe + sizeof probe));
    m_isInvalidLead[byte] = !isCompleteCharacter(m_charset, probe, probe + sizeof probe);
    m_isTrail[byte] = isTrailByte(m_charset, static_cast<unsigned char>(byte));
    // Invalid lead bytes count as multi-byte so that readers route them through takeCharacter,
    // which reports them.
    m_isMultiByte[byte] = m_characterLength[byte] > 1 || m_isInvalidLead[byte];
  }
  m_isImmediate = byteSet(m_immediateCharacters.data(), m_immediateCharacters.size());
  m_isLineStart = {};
  for (const auto& character : m_lineStartCharacters)
    m_isLineStart[static_cast<unsigned char>(character[0])] = true;
  m_isCommentStart = {};
  for (const auto& marker : m_lineComments) m_isCommentStart[static_cast<unsigned char>(marker[0])] = true;
  for (const auto& comment : m_blockComments)
    m_isCommentStart[static_cast<unsigned char>(comment.open[0])] = true;
  // Comment openers, tab and CR break a fast run, but space does not. Readers that treat space as
  // a stop list it among their stop bytes.
  m_isBlankOrComment = m_isCommentStart;
  m_isBlankOrComment['\t'] = m_isBlankOrComment['\r'] = true;

  m_tagIndex = {};
  m_tagStops.clear();
  m_tagClose.clear();
  for (const auto& [open, close] : m_tagCharacters) {
    TagStops stops;
    // A tag's name and unquoted values stop at space, newline or the closing byte. A parameter
    // name also stops at '=', so "a=1" splits there.
    stops.name = stops.value = tokenTable(std::string(" \n") + close, true);
    stops.parameter = tokenTable(std::string(" \n=") + close, true);
    m_tagStops.push_back(stops);
    m_tagClose.push_back(close);
    // The table holds the position plus one, so 0 can mean "no opener". A repeated opener points
    // at its latest pair.
    m_tagIndex[static_cast<unsigned char>(open)] = static_cast<int>(m_tagStops.size());
  }

  m_lineNameTable = tokenTable(" \n", true);
  // Arguments stop at comma, CR or newline. Since comments are not skipped here, a comment marker
  // inside an argument stays part of its text.
  m_argumentTable = tokenTable(",\r\n", false);
  // Only '"' stops a quoted value, so it may span spaces, the closing byte and newlines. readToken
  // still counts those newlines.
  m_quoteTable = tokenTable("\"", false);

  m_textSpecial = m_isBlankOrComment;
  for (int byte = 0; byte < 256; ++byte)
    if (m_isImmediate[byte] || m_tagIndex[byte] != 0 || m_isMultiByte[byte]) m_textSpecial[byte] = true;
  // Newline and the escape byte always interrupt text: one ends it, the other drops itself and
  // takes the next character literally.
  m_textSpecial['\n'] = m_textSpecial[static_cast<unsigned char>(m_escape)] = true;
}

void CScriptParser::parse() {
  run();
  // The text ends at its first zero byte; what follows it is never parsed, so the
  // zero byte is a problem to report, not a quiet end.
  if (m_end != m_text.data() + m_text.size()) onZeroByte(m_line);
}

// The position, end, line and line-start state are saved and restored. Line numbers counted inside
// the inserted text therefore do not survive the call.
void CScriptParser::parseInserted(const std::string& text) {
  if (m_inserting || text.empty()) return;
  // The flag is set before hooks run, so an insertion that a hook requests during this one is
  // ignored by the guard above.
  m_inserting = true;
  const std::string copy = text;  // the hooks may change the table that holds text
  const char* const savedPosition = m_position;
  const char* const savedEnd = m_end;
  const int savedLine = m_line;
  const int savedAtLineStart = m_atLineStart;
  m_position = copy.c_str();
  m_end = m_position + std::strlen(m_position);
  run();
  m_position = savedPosition;
  m_end = savedEnd;
  m_line = savedLine;
  m_atLineStart = savedAtLineStart;
  m_inserting = false;
}

// The order of tests sets precedence: immediate characters, then tag openers, then newlines, then
// line-start commands, and text last. A byte in two sets is taken by the earlier test.
void CScriptParser::run() {
  while (m_position < m_end) {
    skipBlanks(false, false);
    if (m_position >= m_end) break;
    const auto c = static_cast<unsigned char>(*m_position);
    if (m_isImmediate[c]) {
      ++m_position;
      m_atLineStart = 0;
      onImmediate(static_cast<char>(c), m_line);
    } else if (m_tagIndex[c] != 0) {
      ++m_position;
      m_atLineStart = 0;
      readTag(c);
    } else if (c == '\n') {
      // A newline met while still at line start means the line held nothing but blanks or
      // comments.
      if (m_atLineStart != 0) onBlankLine();
      consumeNewline();
    } else if (m_atLineStart != 0 && c != static_cast<unsigned char>(m_escape) && m_isLineStart[c] &&
               lineStartAt() != 0) {
      m_position += lineStartAt();
      readLineCommand(static_cast<char>(c));
    } else if (m_atLineStart != 0 && m_letterLineTags && (isLatinLetter(c) || c == '&')) {
      readLineCommand(0);
    } else {
      readText();
    }
  }
}

std::size_t CScriptParser::lineStartAt() const {
  const std::size_t length = characterAt(m_position);
  // The lookup uses the whole character at the position, so a multi-byte line-start entry matches
  // only that full character.
  return m_lineStartCharacters.count(std::string_view(m_position, length)) != 0 ? length : 0;
}

bool CScriptParser::skipComment() {
  for (const auto& marker : m_lineComments) {
    if (!startsWith(m_position, m_end, marker)) continue;
    const void* newline = std::memchr(m_position, '\n', static_cast<std::size_t>(m_end - m_position));
    // A line comment stops before its newline, leaving run() to count the line and raise the
    // line-start state.
    m_position = newline != nullptr ? static_cast<const char*>(newline) : m_end;
    return true;
  }
  for (const auto& comment : m_blockComments) {
    if (!startsWith(m_position, m_end, comment.open)) continue;
    m_position += comment.open.size();
    while (m_position < m_end && !startsWith(m_position, m_end, comment.close)) {
      if (*m_position == '\n') {
        // Newlines inside a block comment are counted through consumeNewline. An unclosed block
        // comment consumes the rest of the text.
        consumeNewline();
      } else {
        m_position += characterAt(m_position);
      }
    }
    if (m_position < m_end) m_position += comment.close.size();
    return true;
  }
  return false;
}

bool CScriptParser::skipBlanks(bool spaces, bool newlines) {
  bool skipped = false;
  while (m_position < m_end) {
    const char c = *m_position;
    if (c == '\t' || c == '\r' || (spaces && c == ' ')) {
      ++m_position;
    } else if (c == '\n') {
      if (!newlines) break;
      consumeNewline();
    } else if (!m_isCommentStart[static_cast<unsigned char>(c)] || !skipComment()) {
      break;
    }
    skipped = true;
  }
  return skipped;
}

CScriptParser::TokenTable CScriptParser::tokenTable(const std::string& stops, bool skipComments) const {
  TokenTable table;
  table.stop = byteSet(stops.data(), stops.size());
  for (int byte = 0; byte < 256; ++byte)
    table.special[byte] =
        table.stop[byte] || m_isMultiByte[byte] || (skipComments && m_isBlankOrComment[byte]);
  table.special['\n'] = table.special[static_cast<unsigned char>(m_escape)] = true;
  return table;
}

// Plain bytes are appended as whole spans between special bytes. For the argument reader, "a\,b"
// appends "a", drops the backslash, takes ',' literally and gives "a,b".
void CScriptParser::readToken(const TokenTable& table, std::string& out) {
  out.clear();
  const char* p = m_position;
  const char* span = p;
  while (p < m_end) {
    const auto c = static_cast<unsigned char>(*p);
    if (!table.special[c]) {
      ++p;
      continue;
    }
    if (table.stop[c]) break;
    if (m_isMultiByte[c]) {
      p += takeCharacter(p);
    } else if (c == '\n') {
      ++m_line;
      ++p;
    } else if (c == static_cast<unsigned char>(m_escape)) {
      out.append(span, p);
      // The backslash is outside the next span, so it never reaches out. A backslash at the very
      // end yields nothing more.
      span = ++p;
      if (p >= m_end) break;
      if (*p == '\n') ++m_line;
      p += characterAt(p);
    } else {
      // A tab, CR or comment ends the token; a byte that only looks like a comment
      // opener is ordinary.
      m_position = p;
      if (skipBlanks(false, false)) {
        out.append(span, p);
        return;
      }
      ++p;
    }
  }
  out.append(span, p);
  m_position = p;
}

// Unnamed parameters are keyed by their order. With '[' and ']' as the tag pair, "[image
// file=bg.png fade]" gives name "image", file=bg.png and "0"=fade.
void CScriptParser::readTag(unsigned char open) {
  const TagStops& stops = m_tagStops[static_cast<std::size_t>(m_tagIndex[open] - 1)];
  const char close = m_tagClose[static_cast<std::size_t>(m_tagIndex[open] - 1)];
  const int startLine = m_line;
  std::string name, parameterName, value;
  // Collected in source order in a reused list, then sorted into a set of the exact size.
  std::vector<Parameters::value_type>& parameters = m_tagParameters;
  parameters.clear();
  int positional = 0;

  skipBlanks(true, false);
  readToken(stops.name, name);
  if (m_position < m_end && *m_position == close) {
    ++m_position;
  } else {
    for (;;) {
      skipBlanks(true, true);
      // No hook runs for a tag the text ends inside, so a cut-off tag vanishes without a report.
      if (m_position >= m_end) return;  // the text ended inside the tag: dropped
      readToken(stops.parameter, parameterName);
      if (m_position >= m_end) return;
      if (*m_position == close) {
        ++m_position;
        if (!parameterName.empty()) parameters.emplace_back(std::to_string(positional++), parameterName);
        break;
      }
      // Blanks may stand before '=', so "file = bg.png" still pairs the name with its value.
      if (*m_position != '=') skipBlanks(true, true);
      if (m_position < m_end && *m_position == '=') {
        ++m_position;
        skipBlanks(true, true);
        if (m_position < m_end && *m_position == '"') {
          ++m_position;
          readToken(m_quoteTable, value);
          // The closing quote is consumed when present. A quoted value that the text ends inside
          // keeps what was read.
          if (m_position < m_end) ++m_position;
        } else {
          readToken(stops.value, value);
        }
        if (!parameterName.empty()) parameters.emplace_back(parameterName, std::move(value));
      } else if (!parameterName.empty()) {
        parameters.emplace_back(std::to_string(positional++), parameterName);
      }
    }
  }
  m_atLineStart = 0;
  // A tag with an empty name, such as "[]", is consumed without calling onTag.
  if (!name.empty()) onTag(std::move(name), Parameters::fromPairs(parameters), startLine);
}

void CScriptParser::readLineCommand(char startCharacter) {
  const int startLine = m_line;
  m_atLineStart = 0;
  std::string name;
  Arguments arguments;
  skipBlanks(true, false);
  readToken(m_lineNameTable, name);
  // The newline is consumed here only when the name ends the line. Otherwise it is left for run(),
  // which, with the line-start state now cleared, does not take it for a blank line.
  if (m_position < m_end && *m_position == '\n') {
    consumeNewline();
  } else {
    while (m_position < m_end && *m_position == ' ') ++m_position;
    // Trailing spaces alone give no argument.
    if (m_position < m_end && *m_position != '\n' && *m_position != '\r') {
      for (;;) {
        arguments.emplace_back();
        readToken(m_argumentTable, arguments.back());
        if (m_position >= m_end || *m_position != ',') break;
        // Only the comma is consumed, so the space after it belongs to the next argument: "a, b"
        // gives "a" and " b". A trailing CR ends the last argument.
        ++m_position;
      }
    }
  }
  onLineCommand(startCharacter, std::move(name), std::move(arguments), startLine);
}

void CScriptParser::readText() {
  if (m_atLineStart != 0) onLineHead();
  const int startLine = m_line;
  std::string text;
  std::size_t firstEscape = std::string::npos;
  std::size_t lastIndex = std::string::npos;  // where the last character starts in text
  const char* p = m_position;
  const char* span = p;
  const char* lastInSpan = nullptr;
  // Whenever a span is appended, the offset of its last character is turned into a position in
  // text, so the hook can learn which character closed the line.
  auto flush = [&] {
    if (lastInSpan != nullptr) lastIndex = text.size() + static_cast<std::size_t>(lastInSpan - span);
    text.append(span, p);
    lastInSpan = nullptr;
  };

  while (p < m_end) {
    const auto c = static_cast<unsigned char>(*p);
    if (!m_textSpecial[c]) {
      lastInSpan = p++;
      continue;
    }
    if (m_isMultiByte[c]) {
      lastInSpan = p;
      p += takeCharacter(p);
      continue;
    }
    // Newline, immediate characters and tag openers end the text without being consumed, so run()
    // handles them next.
    if (c == '\n' || m_isImmediate[c] || m_tagIndex[c] != 0) break;
    if (c == static_cast<unsigned char>(m_escape)) {
      flush();
      if (++p >= m_end) {
        span = p;
        break;
      }
      if (firstEscape == std::string::npos) firstEscape = text.size();
      if (*p == '\n') ++m_line;
      lastIndex = text.size();
      const std::size_t length = characterAt(p);
      text.append(p, length);
      p += length;
      span = p;
      continue;
    }
    m_position = p;
    // A tab, CR or comment is dropped from the text, but reading continues after it on the same
    // line.
    if (skipBlanks(false, false)) {
      // A comment, tab or CR cuts the text without ending it.
      flush();
      p = span = m_position;
      continue;
    }
    lastInSpan = p++;  // a byte that only looked like a comment opener
  }
  flush();
  m_position = p;
  m_atLineStart = 0;

  std::size_t leadingSpaces = 0;
  while (leadingSpaces < text.size() && leadingSpaces < firstEscape && text[leadingSpaces] == ' ')
    ++leadingSpaces;
  // lastCharacter stays empty unless the text stopped on a newline and held at least one
  // character.
  const bool endsLine = p < m_end && *p == '\n';
  std::string lastCharacter;
  if (endsLine && lastIndex != std::string::npos) lastCharacter = text.substr(lastIndex);
  onText(std::move(text), leadingSpaces, startLine);
  if (endsLine) {
    // The hook runs before the newline is consumed, so m_line still names the line the text ended
    // on.
    onTextLineEnd(lastCharacter);
    consumeNewline();
  }
}

}  // namespace velmora
