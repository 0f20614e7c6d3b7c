// CScriptParser: the generic tokenizer of scenario text. One pass over the text finds
// immediate characters, bracket tags, line commands, blank lines and text, and hands
// each to a hook that a derived parser fills in. Multi-byte characters of the parser's
// charset are always consumed whole, so a trail byte is never taken for syntax, and no
// reader ever looks past the end of the text.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "script/CScriptBlock.h"

namespace velmora {

class CScriptParser {
 public:
  using Parameters = CScriptBlock::Parameters;
  using Arguments = std::vector<std::string>;
  using ByteSet = std::array<bool, 256>;
  // The byte classes of one token reader: where it stops, and which bytes leave its
  // fast run (stops, escapes, newlines, lead bytes and, when skipping, blanks and comments).
  struct TokenTable {
    ByteSet stop{}, special{};
  };

  // Copies the engine-wide charset.
  CScriptParser();
  virtual ~CScriptParser() = default;
  CScriptParser(const CScriptParser&) = delete;
  CScriptParser& operator=(const CScriptParser&) = delete;

  // Copies the text and rewinds to its start (line 1, at line start). Like a C
  // string, the text ends at its first zero byte.
  // Takes the text over (callers that keep no copy move it in).
  virtual void setText(std::string text);
  void setText(const char* text, std::size_t length) { setText(std::string(text, length)); }
  virtual void setCharset(int charset);
  int charset() const { return m_charset; }
  // Runs over the whole text; problems go to the derived parser's hooks, never out.
  virtual void parse();

  // Parses text at the current position as if it stood there, keeping the current
  // line number. Ignored while an inserted text is being parsed (no nesting).
  void parseInserted(const std::string& text);
  bool inserting() const { return m_inserting; }

  void setImmediateCharacters(const std::string& characters);
  // Line-start characters are whole characters of the current charset, so a multi-byte
  // one never matches the lead byte of another character.
  void setLineStartCharacters(const std::string& characters);
  void addLineStartCharacter(const std::string& character);
  void addTagCharacters(char open, char close);
  void addLineComment(const std::string& marker);
  void addBlockComment(const std::string& open, const std::string& close);
  void setLetterLineTags(bool on) { m_letterLineTags = on; }
  bool letterLineTags() const { return m_letterLineTags; }

  int line() const { return m_line; }

 protected:
  // Hooks. line is the line on which the construct began.
  virtual void onImmediate(char character, int line) = 0;
  // startCharacter is 0 for a line command that begins with a letter.
  virtual void onLineCommand(char startCharacter, std::string name, Arguments arguments, int line) = 0;
  virtual void onTag(std::string name, Parameters parameters, int line) = 0;
  virtual void onLineHead() {}
  // leadingSpaces: how many unescaped spaces open the text (to be removed).
  virtual void onText(std::string text, std::size_t leadingSpaces, int line) = 0;
  virtual void onTextLineEnd(const std::string& lastCharacter) { (void)lastCharacter; }
  virtual void onBlankLine() {}
  // A byte that starts no character of the charset, or a character cut short by a byte
  // that cannot continue it, in text or a tag (taken as one character of its own).
  virtual void onInvalidCharacter(int line) { (void)line; }
  // The text holds a zero byte on this line; nothing after it is parsed.
  virtual void onZeroByte(int line) { (void)line; }

  // Readers, each called with the position on the first byte of its construct.
  virtual void readLineCommand(char startCharacter);
  virtual void readTag(unsigned char open);
  virtual void readText();

  // Skips tabs, CRs, comments, and spaces and newlines when asked; true when anything
  // was skipped.
  bool skipBlanks(bool spaces, bool newlines);
  // Collects bytes up to one of the stop bytes (not consumed) or the end. A backslash
  // is dropped and the next character taken literally. With skipComments, tabs, CRs
  // and comments are skipped too and end the token.
  void readToken(const TokenTable& table, std::string& out);
  // Builds a token table from the current charset and comment markers.
  TokenTable tokenTable(const std::string& stops, bool skipComments) const;
  // Length of the character at p, never past the end. It ends before the first byte
  // that cannot continue it (a newline, a quote, a bracket...): a broken character
  // never swallows syntax or joins two lines.
  std::size_t characterAt(const char* p) const {
    std::size_t length = m_characterLength[static_cast<unsigned char>(*p)];
    const auto left = static_cast<std::size_t>(m_end - p);
    if (length > left) length = left;
    for (std::size_t i = 1; i < length; ++i)
      if (!m_isTrail[static_cast<unsigned char>(p[i])]) return i;
    return length;
  }
  // characterAt for a character of text or a tag; reports an invalid one. Inline: text
  // of multi-byte characters passes through here once per character.
  std::size_t takeCharacter(const char* p) {
    const auto lead = static_cast<unsigned char>(*p);
    const std::size_t length = characterAt(p);
    if (m_isInvalidLead[lead] || length < m_characterLength[lead]) onInvalidCharacter(m_line);
    return length;
  }
  void consumeNewline() {
    ++m_position;
    ++m_line;
    ++m_atLineStart;
  }

  std::string m_text;
  const char* m_position = nullptr;
  const char* m_end = nullptr;
  int m_line = 1;
  // Not 0 while at the start of a line: raised by each consumed newline, cleared by
  // any other consumed character (skipped tabs and comments leave it alone).
  int m_atLineStart = 1;
  char m_escape = '\\';

 private:
  struct TagStops {
    TokenTable name, parameter, value;
  };
  struct BlockComment {
    std::string open, close;
  };

  void run();
  void rebuildTables();
  bool skipComment();
  // Length of the line-start character at the current position; 0 when none is there.
  std::size_t lineStartAt() const;

  int m_charset;
  bool m_letterLineTags = true;
  bool m_inserting = false;
  std::string m_immediateCharacters;
  std::set<std::string, std::less<>> m_lineStartCharacters;  // whole characters
  std::vector<std::pair<char, char>> m_tagCharacters;
  std::vector<std::string> m_lineComments;
  std::vector<BlockComment> m_blockComments;

  // Lookup tables rebuilt whenever the character sets or the charset change.
  std::array<unsigned char, 256> m_characterLength{};
  ByteSet m_isTrail{};        // bytes that can continue a multi-byte character
  ByteSet m_isInvalidLead{};  // bytes that start no character of the charset
  ByteSet m_isMultiByte{};    // lead bytes of several bytes and invalid ones
  ByteSet m_isImmediate{}, m_isLineStart{}, m_isCommentStart{}, m_isBlankOrComment{};
  // Bytes that interrupt a fast run of text.
  ByteSet m_textSpecial{};
  std::array<int, 256> m_tagIndex{};  // index into m_tagStops + 1; 0 for no tag opener
  std::vector<TagStops> m_tagStops;
  TokenTable m_lineNameTable, m_argumentTable, m_quoteTable;
  std::vector<char> m_tagClose;
  std::vector<Parameters::value_type> m_tagParameters;  // scratch of readTag, kept for its capacity
};

}  // namespace velmora
