// The English catalogue: every Japanese text in the engine's sources has an entry, each
// English takes the values its message gives, log lines find their message (values
// filled in, the most specific entry first), and the log itself stays exact.
#include "script/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file/Charset.h"
#include "script/CScriptLog.h"

namespace velmora {
namespace {

// Collects the %s and %d sequences in order and joins them. For example, "a %s b %d" gives "%s%d",
// so equal results mean the same kinds of values in the same order.
std::string placeholders(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd')) out += text.substr(i, 2);
  return out;
}

// Any byte of 0x80 or above counts. In UTF-8 source, every Japanese character has such bytes.
bool hasNonAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

// The string literals of a source line, with \" \\ and \n undone.
std::vector<std::string> literalsOf(const std::string& line) {
  std::vector<std::string> literals;
  const std::size_t code = line.find_first_not_of(" \t");
  // Only lines whose first non-blank characters are "//" give no literals. Quotes in a trailing
  // comment after code are still scanned.
  if (code != std::string::npos && line.compare(code, 2, "//") == 0) return literals;
  for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1)) {
    std::string literal;
    std::size_t i = at + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        ++i;
        literal += line[i] == 'n' ? '\n' : line[i];
      } else {
        literal += line[i];
      }
    }
    literals.push_back(literal);
    // Moving to the closing quote makes the loop's next search start after it. An unterminated
    // literal leaves at at the line end and stops the scan.
    at = i;
    if (at >= line.size()) break;
  }
  return literals;
}

// A piece counts when it is a substring of any entry's message, so one line of a multi-line text
// may match part of a longer entry.
bool catalogued(const std::string& piece) {
  for (const TCatalogueEntry& entry : messageCatalogue())
    if (std::string(entry.message).find(piece) != std::string::npos) return true;
  return false;
}

TEST(MessageCatalogueTest, EveryJapaneseTextOfTheEngineHasAnEntry) {
  namespace fs = std::filesystem;
  int texts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "src")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream file(entry.path());
    int number = 0;
    for (std::string line; std::getline(file, line);) {
      ++number;
      for (const std::string& literal : literalsOf(line)) {
        if (!hasNonAscii(literal)) continue;
        ++texts;
        std::istringstream lines(literal);
        // The literal is split at newlines and each non-empty piece is looked up on its own, so
        // texts joined from several messages are checked piece by piece.
        for (std::string piece; std::getline(lines, piece);) {
          if (piece.empty()) continue;
          EXPECT_TRUE(catalogued(piece))
              << entry.path().filename().string() << ":" << number << ": " << piece;
        }
      }
    }
  }
  // Guards against passing with nothing checked, for example when the source path is wrong.
  EXPECT_GT(texts, 0) << "no Japanese text found under src/: the scan is broken";
}

TEST(MessageCatalogueTest, EnglishTakesTheSameValues) {
  for (const TCatalogueEntry& entry : messageCatalogue()) {
    EXPECT_EQ(placeholders(entry.message), placeholders(entry.english)) << entry.message;
    // Every entry must carry some English, not only matching placeholders.
    EXPECT_STRNE(entry.english, "") << entry.message;
  }
}

TEST(MessageCatalogueTest, FindsTheMessageOfALogLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"main.iet(4): [jump label=\"x\"] 指定された場所は見つかりません。",
       "the script or label named here does not exist"},
      {"    main.iet(2): /loop に対応する loop が見つかりません。", "this [/loop] has no [loop] to close"},
      // The longer entry wins over a message it contains.
      {"a.iet(1): [mouse] leftパラメータが不正です。", "the parameter left is wrong"},
      {"(3): 未知のプリプロセッサ &nope が見つかりました。無視されます。",
       "unknown directive &nope: ignored"},
      {"サブルーチンの呼び出しが深すぎます（上限 64 段）。sub.iet のラベル \"loop\" は呼び出されません。",
       "calls are nested too deeply (at most 64): sub.iet, label \"loop\", is not called"},
      {"bg.png: ファイルが見つかりません。", "bg.png: file not found"},
      {"[debugprint data=\"hello\"] hello", ""},
      {"", ""},
  };
  // The cases show several rules. A "file(line): " prefix and leading spaces are skipped. Values
  // such as &nope, 64 and bg.png carry into the English. A line with no catalogued message, and an
  // empty line, give an empty string.
  for (const auto& [line, english] : cases) EXPECT_EQ(englishForMessage(line), english) << line;
}

TEST(MessageCatalogueTest, TheLogItselfStaysExact) {
  setDefaultCharset(CharsetUtf8);
  const bool previous = terminalShowsEnglish();
  // The switch is restored right after the log call, before any assertion, so a failed expectation
  // cannot leave English on for other tests.
  setTerminalShowsEnglish(true);
  CScriptLog log(CharsetUtf8);
  log.setMode(1);
  log.setLevel(1);
  std::vector<std::string> lines;
  log.setSink([&lines](const std::string& line) { lines.push_back(line); });
  log.log(1, 0, "指定されたレイヤーが見つかりません。");
  setTerminalShowsEnglish(previous);
  // Even with the terminal showing English, the sink receives the original Japanese text followed
  // by a newline.
  EXPECT_EQ(lines, std::vector<std::string>{"指定されたレイヤーが見つかりません。\n"});
}

}  // namespace
}  // namespace velmora
