// Block building, structure compilation, line tags, directives, text insertion and the
// pre-compiled reader. Messages are written here in UTF-8 and recorded in the parser's
// charset (code page 932 unless the charset is UTF-8).
#include "script/CVelmoraParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "platform/Memory.h"

namespace velmora {

// The enumerators index kMessagesUtf8 one to one, so the two must stay in the same order;
// MSG_COUNT has no text.
enum CVelmoraParser::Message : int {
  MSG_LINETAG_NO_TAG_FILE,
  MSG_LINETAG_NO_DEFINITION,
  MSG_ELSEIF_WITHOUT_IF,
  MSG_ELSEIF_AFTER_ELSE,
  MSG_ELSE_WITHOUT_IF,
  MSG_ELSE_AFTER_ELSE,
  MSG_ENDIF_WITHOUT_IF,
  MSG_ENDLOOP_WITHOUT_LOOP,
  MSG_SCPSUPPORT_BAD_MODE,
  MSG_UNKNOWN_DIRECTIVE_BEFORE,
  MSG_UNKNOWN_DIRECTIVE_AFTER,
  MSG_PRECOMPILED_TRUNCATED,
  MSG_INSERTIONS_STOPPED,
  MSG_INVALID_CHARACTER,
  MSG_ZERO_BYTE,
  MSG_COUNT
};

namespace {
// The unknown-directive text is kept in two halves that addError places around the directive's
// name.
const char* const kMessagesUtf8[] = {
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。",
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定が見つからないか、不足してい"
    "るため、"
    "無視されます。",
    "elseif に対応する if が見つかりません。",
    "else の次に elseif がきています。",
    "else に対応する if が見つかりません。",
    "else の次に else がきています。",
    "/if に対応する if が見つかりません。",
    "/loop に対応する loop が見つかりません。",
    "&scpsupport modeパラメータが不正です。",
    "未知のプリプロセッサ ",
    " が見つかりました。無視されます。",
    "pre-compiled script ends inside record ",
    "inserted text exceeds sixteen times the script's size; no more is inserted",
    "文字コードとして正しくないバイトがあります。",
    "NUL バイトがあります。ここから後ろは読み込まれません。",
};

using MessageTable = std::array<std::string, sizeof kMessagesUtf8 / sizeof kMessagesUtf8[0]>;

MessageTable convertMessages(int charset) {
  MessageTable table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = fromUtf8(kMessagesUtf8[i], charset);
  return table;
}

// Both tables are function-local statics converted on first use; any charset other than UTF-8 gets
// the Shift JIS table, and id must lie below the table size.
const std::string& message(int charset, int id) {
  static const MessageTable utf8 = convertMessages(CharsetUtf8);
  static const MessageTable shiftJis = convertMessages(CharsetShiftJis);
  return (charset == CharsetUtf8 ? utf8 : shiftJis)[static_cast<std::size_t>(id)];
}

const std::string kPrint = "print";
const std::string kData = "data";
const std::string kIndex = CScriptBlock::kIndexParam;
const std::string kLuaEnd = "[/lua]";

// Returns nullptr when tag.ini cannot be opened or read; every line tag with arguments is then
// reported and dropped.
std::shared_ptr<const CIni> readTagDefinitions(int charset) {
  CVelmoraPackFile file;
  file.setCharset(charset);
  std::string text;
  if (file.open("tag.ini") || !file.readAll(text)) return nullptr;
  auto ini = std::make_shared<CIni>(charset);
  ini->parse(text);
  return ini;
}
}  // namespace

CVelmoraParser::CVelmoraParser() {
  setUp();
  m_tagDefinitions = readTagDefinitions(charset());
}

CVelmoraParser::CVelmoraParser(std::shared_ptr<const CIni> tagDefinitions)
    : m_tagDefinitions(std::move(tagDefinitions)) {
  setUp();
}

void CVelmoraParser::setUp() {
  setImmediateCharacters("@");
  setLineStartCharacters("*");
  addTagCharacters('[', ']');
  addLineComment("//");
  addLineComment(";");
  addBlockComment("/*", "*/");
}

// The five-byte header is three fixed letters, one unchecked byte and a zero byte; readPrecompiled
// starts right after it.
bool CVelmoraParser::isPrecompiled(const char* data, std::size_t length) {
  return length >= 5 && data[0] == 'A' && data[1] == 'S' && data[2] == 'B' && data[4] == '\0';
}

void CVelmoraParser::parse() {
  // A parse turns each byte of script into several bytes of small blocks and strings
  // at once; fresh heap backed by large pages spares a page fault per 4 KB of them.
  const platform::LargePageHeapReservation freshHeap(kHeapBytesPerScriptByte * m_text.size());
  // Pre-compiled data skips the byte-order check, the insertion budget and the block reservation.
  if (isPrecompiled(m_text.data(), m_text.size())) {
    readPrecompiled();
  } else {
    // Editors may open a UTF-8 file with a byte-order mark; it belongs to no line.
    if (charset() == CharsetUtf8 && m_end - m_position >= 3 &&
        std::memcmp(m_position, "\xEF\xBB\xBF", 3) == 0)
      m_position += 3;
    // Measured after any byte-order mark is skipped, so those three bytes do not count toward the
    // budget.
    m_insertionBudget =
        kInsertedBytesPerScriptByte * static_cast<std::size_t>(m_end - m_position) + kInsertedBytesAllowance;
    reserveBlocks();
    CScriptParser::parse();
  }
}

// Sizes the list from the newline count: 1000 lines in 40000 bytes reserve min(1500, 2500) + 16 =
// 1516 blocks, 1000 lines in 8000 bytes reserve min(1500, 500) + 16 = 516.
void CVelmoraParser::reserveBlocks() {
  // Scripts hold about one block a line. The reservation stays a small multiple of the
  // text's own size however many lines it has; a denser script only regrows the list.
  const std::size_t length = static_cast<std::size_t>(m_end - m_position);
  std::size_t lines = 0;
  for (const char* p = m_position; p < m_end; ++lines) {
    const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(m_end - p));
    // Only newline characters are counted; a last line without one adds nothing.
    if (newline == nullptr) break;
    p = static_cast<const char*>(newline) + 1;
  }
  m_blocks.reserve(m_blocks.size() + std::min(lines + lines / 2, length / 16) + 16);
  // The list of a big script is written front to back at once; fresh memory costs a
  // page fault per small page, so it is worth backing with large pages.
  platform::adviseLargePages(m_blocks.data(), m_blocks.capacity() * sizeof(CScriptBlock));
}

// Entries read like "(12): text" plus detail; the store adds the file name in front when it
// reports them.
void CVelmoraParser::addError(int line, Message id, const std::string& detail) {
  std::string entry = "(" + std::to_string(line) + "): " + message(charset(), id);
  entry += detail;
  if (id == MSG_UNKNOWN_DIRECTIVE_BEFORE) entry += message(charset(), MSG_UNKNOWN_DIRECTIVE_AFTER);
  m_errors.push_back(std::move(entry));
}

void CVelmoraParser::onInvalidCharacter(int line) {
  // One entry a line: a file in the wrong charset would otherwise give one per byte.
  if (line == m_lastInvalidCharacterLine) return;
  m_lastInvalidCharacterLine = line;
  addError(line, MSG_INVALID_CHARACTER);
}

void CVelmoraParser::onZeroByte(int line) {
  addError(line, MSG_ZERO_BYTE);
}

// The target goes in as decimal text; blockIndex must already name a block.
void CVelmoraParser::setJumpTarget(int blockIndex, int target) {
  m_blocks[static_cast<std::size_t>(blockIndex)].set(kIndex, std::to_string(target));
}

// A target of -1 leaves the index unset for closeIf to fill in.
void CVelmoraParser::addGoto(int target) {
  m_blocks.emplace_back(CScriptBlock::kGotoName);
  if (target >= 0) setJumpTarget(nextIndex() - 1, target);
}

void CVelmoraParser::onImmediate(char character, int line) {
  m_blocks.emplace_back(std::string(1, character), line);
}

// A label maps to the index the next block will get, so it points at whatever follows it.
void CVelmoraParser::onLineCommand(char startCharacter, std::string name, Arguments arguments, int line) {
  if (startCharacter == '*') {
    m_labels[name] = nextIndex();
    return;
  }
  if (name.empty()) return;
  Parameters parameters;
  if (!arguments.empty()) {
    if (!m_tagDefinitions) {
      addError(line, MSG_LINETAG_NO_TAG_FILE);
      return;
    }
    // Argument i is named by the definition looked up with the tag's name and the key "i" ("0",
    // "1", ...); one missing name drops the whole line.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::string parameterName = m_tagDefinitions->get(name, std::to_string(i));
      if (parameterName.empty()) {
        addError(line, MSG_LINETAG_NO_DEFINITION);
        return;
      }
      parameters[parameterName] = std::move(arguments[i]);
    }
  }
  onTag(std::move(name), std::move(parameters), line);
}

void CVelmoraParser::onTag(std::string name, Parameters parameters, int line) {
  // Names starting with '&' are parser directives and produce no block.
  if (name[0] == '&') {
    directive(name, parameters, line);
  } else if (name == "if") {
    openIf(std::move(parameters), line);
  } else if (name == "elseif") {
    elseIf(std::move(parameters), line);
  } else if (name == "else") {
    elseBranch(line);
  } else if (name == "/if") {
    closeIf(line);
  } else if (name == "loop") {
    m_loopStack.push_back(nextIndex());
    m_blocks.emplace_back(std::move(name), line).parameters() = std::move(parameters);
  } else if (name == "/loop") {
    closeLoop(line);
  } else if (name == "lua") {
    readLua(std::move(parameters), line);
  } else {
    m_blocks.emplace_back(std::move(name), line).parameters() = std::move(parameters);
  }
}

// m_ifStack holds the block whose index receives the next false-branch target; m_jumpLists gathers
// the gotos that leave each branch for the end.
void CVelmoraParser::openIf(Parameters parameters, int line) {
  m_ifStack.push_back(nextIndex());
  m_jumpLists.emplace_back();
  m_blocks.emplace_back("if", line).parameters() = std::move(parameters);
}

// Trace: [if] at 0, a print at 1, then [elseif]: a goto at 2 waits for its target, the if's index
// becomes 3, and the elseif block at 3 takes the stack top.
void CVelmoraParser::elseIf(Parameters parameters, int line) {
  if (m_ifStack.empty()) return addError(line, MSG_ELSEIF_WITHOUT_IF);
  if (m_ifStack.back() < 0) return addError(line, MSG_ELSEIF_AFTER_ELSE);
  m_jumpLists.back().push_back(nextIndex());
  addGoto(-1);
  setJumpTarget(m_ifStack.back(), nextIndex());
  m_ifStack.back() = nextIndex();
  m_blocks.emplace_back("elseif", line).parameters() = std::move(parameters);
}

// -1 on the stack marks an else, so a later elseif or else is reported and /if sets no
// false-branch target.
void CVelmoraParser::elseBranch(int line) {
  if (m_ifStack.empty()) return addError(line, MSG_ELSE_WITHOUT_IF);
  if (m_ifStack.back() < 0) return addError(line, MSG_ELSE_AFTER_ELSE);
  m_jumpLists.back().push_back(nextIndex());
  addGoto(-1);
  setJumpTarget(m_ifStack.back(), nextIndex());
  m_ifStack.back() = -1;
}

// Trace of [if] at 0, print at 1, [else] goto at 2, print at 3, [/if]: the if's index is 3 and the
// goto's is 4, the first index after the construct.
void CVelmoraParser::closeIf(int line) {
  if (m_ifStack.empty()) return addError(line, MSG_ENDIF_WITHOUT_IF);
  const int end = nextIndex();
  if (m_ifStack.back() >= 0) setJumpTarget(m_ifStack.back(), end);
  for (const int jump : m_jumpLists.back()) setJumpTarget(jump, end);
  m_ifStack.pop_back();
  m_jumpLists.pop_back();
}

// The closing goto jumps back to the loop block, whose index then names the block after that goto,
// the loop's exit.
void CVelmoraParser::closeLoop(int line) {
  if (m_loopStack.empty()) return addError(line, MSG_ENDLOOP_WITHOUT_LOOP);
  const int loop = m_loopStack.back();
  m_loopStack.pop_back();
  addGoto(loop);
  setJumpTarget(loop, nextIndex());
}

// Takes the raw text up to "[/lua]" without tokenising it, stepping by whole characters so a trail
// byte equal to '[' cannot match.
void CVelmoraParser::readLua(Parameters parameters, int line) {
  // The script runs to the first "[/lua]" that starts on a character boundary.
  const char* p = m_position;
  const char* scriptEnd = nullptr;
  int newlines = 0;
  while (p < m_end) {
    if (*p == '[' && static_cast<std::size_t>(m_end - p) >= kLuaEnd.size() &&
        kLuaEnd.compare(0, kLuaEnd.size(), p, kLuaEnd.size()) == 0) {
      scriptEnd = p;
      break;
    }
    if (*p == '\n') ++newlines;
    p += characterAt(p);
  }
  if (scriptEnd != nullptr) {
    parameters["script"] = std::string(m_position, scriptEnd);
    m_position = scriptEnd + kLuaEnd.size();
  } else {
    // Without a closing tag the rest of the file is consumed and the block gets no script
    // parameter.
    m_position = m_end;
  }
  // Newlines inside the code are added to m_line, so later blocks keep their line numbers.
  m_line += newlines;
  m_atLineStart = 0;
  m_blocks.emplace_back("lua", line).parameters() = std::move(parameters);
}

void CVelmoraParser::directive(const std::string& name, const Parameters& parameters, int line) {
  if (name == "&linetag") {
    lineTagDirective(parameters);
  } else if (name == "&scpsupport") {
    scpSupportDirective(parameters, line);
  } else if (name == "&autoinsert") {
    autoInsertDirective(parameters);
  } else {
    // Gives for example "(5): " + first half + "&foo" + second half; parsing continues.
    addError(line, MSG_UNKNOWN_DIRECTIVE_BEFORE, name);
  }
}

void CVelmoraParser::lineTagDirective(const Parameters& parameters) {
  const auto allow = parameters.find("allow");
  const auto prefix = parameters.find("prefix");
  // A missing allow, or one that parses to 0, turns letter line tags off and keeps only '*'.
  if (allow == parameters.end() || CIni::parseInt(allow->second) == 0) {
    setLineStartCharacters("*");
    setLetterLineTags(false);
  } else if (prefix != parameters.end() && !prefix->second.empty()) {
    // A prefix joins those allowed before; only a directive without one resets them.
    // Its first character is taken whole: a lone lead byte would split every character
    // that shares it.
    const std::string& text = prefix->second;
    // characterLength measures the first character in the parser's charset, so a two-byte
    // character is added whole.
    addLineStartCharacter(text.substr(0, characterLength(charset(), text.data(), text.data() + text.size())));
    setLetterLineTags(false);
  } else {
    // allow without a prefix resets the characters to '*' and lets lines start with a letter tag.
    setLineStartCharacters("*");
    setLetterLineTags(true);
  }
}

void CVelmoraParser::scpSupportDirective(const Parameters& parameters, int line) {
  const auto mode = parameters.find("mode");
  // No parameters at all, or mode="init", clears every text-end insertion.
  if (parameters.empty() || (mode != parameters.end() && mode->second == "init")) {
    m_textEndInsertions.clear();
    return;
  }
  // Any other mode is reported; add and addsp are handled alike below.
  if (mode == parameters.end() || (mode->second != "add" && mode->second != "addsp"))
    return addError(line, MSG_SCPSUPPORT_BAD_MODE);
  const auto command = parameters.find("command");
  const std::string commandText = command == parameters.end() ? std::string() : command->second;
  // A command starting with '@' inserts only "@"; any other, even an empty one, is wrapped as
  // "[command]".
  const std::string inserted = !commandText.empty() && commandText[0] == '@' ? "@" : "[" + commandText + "]";
  const auto character = parameters.find("char");
  // Entries for one char accumulate: commands "l" then "p" for char "!" give "[l][p]"; no char
  // uses the "" key, the fallback.
  m_textEndInsertions[character == parameters.end() ? std::string() : character->second] += inserted;
}

void CVelmoraParser::autoInsertDirective(const Parameters& parameters) {
  const auto target = parameters.find("target");
  if (target == parameters.end()) return;
  const auto command = parameters.find("command");
  // A missing command gives "", which insert skips, so this switches that insertion off.
  const std::string text = command == parameters.end() ? std::string() : command->second;
  if (target->second == "blankline") {
    m_blankLineInsertion = text;
  } else if (target->second == "linehead") {
    m_lineHeadInsertion = text;
  } else if (target->second == "lineend") {
    m_lineEndInsertion = text;
  }
}

void CVelmoraParser::insert(const std::string& text) {
  // Nothing is inserted while inserted text is being parsed, so insertions never nest.
  if (text.empty() || inserting() || m_insertionsStopped) return;
  // The first text larger than what is left ends all insertions for this parse, with a single
  // error.
  if (text.size() > m_insertionBudget) {
    m_insertionsStopped = true;
    return addError(line(), MSG_INSERTIONS_STOPPED);
  }
  // For example 100 bytes left and a 30-byte text leave 70.
  m_insertionBudget -= text.size();
  parseInserted(text);
}

void CVelmoraParser::onLineHead() {
  insert(m_lineHeadInsertion);
}

void CVelmoraParser::onText(std::string text, std::size_t leadingSpaces, int line) {
  // Text made only of leading spaces yields no block.
  if (leadingSpaces >= text.size()) return;
  text.erase(0, leadingSpaces);
  m_blocks.emplace_back(kPrint, kData, std::move(text), line);
}

// An entry for the exact last character is preferred, else the "" entry; the lineend insertion
// then follows as well.
void CVelmoraParser::onTextLineEnd(const std::string& lastCharacter) {
  if (!m_textEndInsertions.empty()) {
    auto entry = m_textEndInsertions.find(lastCharacter);
    if (entry == m_textEndInsertions.end()) entry = m_textEndInsertions.find(std::string());
    if (entry != m_textEndInsertions.end()) insert(entry->second);
  }
  insert(m_lineEndInsertion);
}

void CVelmoraParser::onBlankLine() {
  insert(m_blankLineInsertion);
}

namespace {
// Little-endian reads that refuse to run past the end of the data.
class PrecompiledReader {
 public:
  PrecompiledReader(const char* data, std::size_t length) : m_data(data), m_left(length) {}

  // Bytes 01 02 00 00 read as 513.
  bool readWord(std::uint32_t& value) {
    if (m_left < 4) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_data);
    value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
            std::uint32_t{bytes[3]} << 24;
    skip(4);
    return true;
  }
  // A string of the given length followed by its terminating zero byte.
  bool readString(std::string& value) {
    std::uint32_t length = 0;
    // The zero byte after the text must be present too, hence the + 1.
    if (!readWord(length) || m_left < std::size_t{length} + 1) return false;
    value.assign(m_data, length);
    skip(std::size_t{length} + 1);
    return true;
  }

 private:
  void skip(std::size_t count) {
    m_data += count;
    m_left -= count;
  }

  const char* m_data;
  std::size_t m_left;
};

// Record body: a line word, a parameter count, then that many name and value strings.
bool readPrecompiledBlock(PrecompiledReader& reader, CScriptBlock& block) {
  std::uint32_t line = 0, count = 0;
  if (!reader.readWord(line) || !reader.readWord(count)) return false;
  block.setLine(static_cast<std::int32_t>(line));
  // Every parameter takes at least ten bytes, so a hostile count ends at the data's end;
  // the reservation is capped for the same reason. The pairs are sorted once at the
  // end: inserting them one by one into the sorted set costs the square of their number.
  std::vector<CScriptBlock::Parameters::value_type> pairs;
  pairs.reserve(std::min<std::uint32_t>(count, 64));
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name, value;
    if (!reader.readString(name) || !reader.readString(value)) return false;
    pairs.emplace_back(std::move(name), std::move(value));
  }
  block.parameters() = CScriptBlock::Parameters::fromPairs(pairs);
  return true;
}
}  // namespace

// After the header come a record count and records of a type word and a name string; type 0 adds a
// block with its body, type 1 a label at the next block's index, other types only consume their
// name.
void CVelmoraParser::readPrecompiled() {
  // parse calls this only after isPrecompiled has confirmed at least five bytes.
  PrecompiledReader reader(m_text.data() + 5, m_text.size() - 5);
  std::uint32_t count = 0;
  // On truncation the detail is the record's number, e.g. "3"; blocks read before it stay in
  // m_blocks.
  if (!reader.readWord(count)) return addError(0, MSG_PRECOMPILED_TRUNCATED, "0");
  for (std::uint32_t record = 0; record < count; ++record) {
    std::uint32_t type = 0;
    std::string name;
    if (!reader.readWord(type) || !reader.readString(name))
      return addError(0, MSG_PRECOMPILED_TRUNCATED, std::to_string(record));
    if (type == 0) {
      CScriptBlock block(std::move(name));
      if (!readPrecompiledBlock(reader, block))
        return addError(0, MSG_PRECOMPILED_TRUNCATED, std::to_string(record));
      m_blocks.push_back(std::move(block));
    } else if (type == 1) {
      m_labels[name] = nextIndex();
    }
  }
}

}  // namespace velmora
