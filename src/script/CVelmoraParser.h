// CVelmoraParser: turns one scenario file into a flat block list, a label table and
// an error list. Structured tags (if/elseif/else, loop) become jumps by block index
// ("\vindex"), line tags are mapped through "tag.ini", directives ("&...") change the
// parser itself, and a file that begins with "ASB" is read as a pre-compiled list.
// Parsing never fails as a whole: every problem is one entry in the error list.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/CIni.h"
#include "script/CScriptParser.h"

namespace velmora {

class CVelmoraParser : public CScriptParser {
 public:
  using Labels = std::unordered_map<std::string, int>;

  // Reads "tag.ini" through the engine's file (relative to the game folder).
  CVelmoraParser();
  // Uses the given tag definitions; null stands for a missing "tag.ini".
  explicit CVelmoraParser(std::shared_ptr<const CIni> tagDefinitions);

  void parse() override;

  const std::vector<CScriptBlock>& blocks() const { return m_blocks; }
  std::vector<CScriptBlock> takeBlocks() { return std::move(m_blocks); }
  const Labels& labels() const { return m_labels; }
  // Entries read "(LINE): message", in the parser's charset.
  const std::vector<std::string>& errors() const { return m_errors; }

  // True when the bytes are a pre-compiled script ("ASB", any byte, then a zero byte).
  static bool isPrecompiled(const char* data, std::size_t length);

 protected:
  void onImmediate(char character, int line) override;
  void onLineCommand(char startCharacter, std::string name, Arguments arguments, int line) override;
  void onTag(std::string name, Parameters parameters, int line) override;
  void onLineHead() override;
  void onText(std::string text, std::size_t leadingSpaces, int line) override;
  void onTextLineEnd(const std::string& lastCharacter) override;
  void onBlankLine() override;
  void onInvalidCharacter(int line) override;
  void onZeroByte(int line) override;

 private:
  enum Message : int;
  // About what the blocks, their parameters and strings take per byte of script,
  // the block list's spare room included.
  static constexpr std::size_t kHeapBytesPerScriptByte = 8;
  // Inserted text may take this many bytes per byte of script, plus a fixed allowance;
  // real scripts insert less than their own size, and the cap keeps a few directives
  // from multiplying a small file into millions of blocks.
  static constexpr std::size_t kInsertedBytesPerScriptByte = 16;
  static constexpr std::size_t kInsertedBytesAllowance = std::size_t(256) << 10;

  void setUp();
  void reserveBlocks();
  void addError(int line, Message message, const std::string& detail = std::string());
  int nextIndex() const { return static_cast<int>(m_blocks.size()); }
  void setJumpTarget(int blockIndex, int target);
  void addGoto(int target);

  void openIf(Parameters parameters, int line);
  void elseIf(Parameters parameters, int line);
  void elseBranch(int line);
  void closeIf(int line);
  void closeLoop(int line);
  void readLua(Parameters parameters, int line);
  void directive(const std::string& name, const Parameters& parameters, int line);
  void lineTagDirective(const Parameters& parameters);
  void scpSupportDirective(const Parameters& parameters, int line);
  void autoInsertDirective(const Parameters& parameters);
  // Parses inserted text while the insertion budget lasts.
  void insert(const std::string& text);
  void readPrecompiled();

  std::vector<CScriptBlock> m_blocks;
  Labels m_labels;
  std::vector<std::string> m_errors;
  int m_lastInvalidCharacterLine = 0;
  std::vector<int> m_ifStack;                 // open if/elseif block, or -1 after else
  std::vector<std::vector<int>> m_jumpLists;  // gotos waiting for their if's end
  std::vector<int> m_loopStack;
  std::shared_ptr<const CIni> m_tagDefinitions;
  std::map<std::string, std::string> m_textEndInsertions;  // last character to script text
  std::string m_blankLineInsertion, m_lineHeadInsertion, m_lineEndInsertion;
  std::size_t m_insertionBudget = 0;  // bytes of inserted text still allowed
  bool m_insertionsStopped = false;
};

}  // namespace velmora
