// Scenario parsing: text, tags, labels, comments and escapes, structure compilation,
// line tags with and without "tag.ini", directives, text insertion, the raw lua
// block, Shift_JIS trail bytes and the pre-compiled form. Block lists are compared
// whole, line numbers included.
#include "script/CVelmoraParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/Charset.h"

namespace velmora {
namespace {

using Blocks = std::vector<CScriptBlock>;

// Builds an expected block by constructing it with name and line, then assigning the parameters
// through the mutable reference that parameters() returns.
CScriptBlock block(const std::string& name, const CScriptBlock::Parameters& parameters, int line) {
  CScriptBlock result(name, line);
  result.parameters() = parameters;
  return result;
}
// Plain script text is expected as a "print" block that carries the text under the "data"
// parameter.
CScriptBlock print(const std::string& text, int line) {
  return block("print", {{"data", text}}, line);
}
// Expected form of a jump that structure compilation emits. Its name and key begin with a vertical
// tab and its line is 0; index is the block position it lands on. For example, jumpTo(7) in the if
// test points one past the last of seven blocks.
CScriptBlock jumpTo(int index) {
  return block("\vgoto", {{"\vindex", std::to_string(index)}}, 0);
}

// Wraps INI text as the parser's tag settings. As the wait cases show, a section names a line tag
// and its numbered keys name the parameters that its comma-separated arguments fill.
std::shared_ptr<const CIni> tagIni(const std::string& text) {
  auto ini = std::make_shared<CIni>(CharsetUtf8);
  ini->parse(text);
  return ini;
}

// Holds copies of the parser's three results, so a test can compare them after the parser is
// destroyed.
struct Parsed {
  Blocks blocks;
  CVelmoraParser::Labels labels;
  std::vector<std::string> errors;
};

// Sets charset, line-tag mode and text before calling parse(). The defaults are UTF-8, letter line
// tags off and no tag settings.
Parsed parse(const std::string& text, bool letterLineTags = false, std::shared_ptr<const CIni> tags = nullptr,
             int charset = CharsetUtf8) {
  CVelmoraParser parser(std::move(tags));
  parser.setCharset(charset);
  parser.setLetterLineTags(letterLineTags);
  parser.setText(text);
  parser.parse();
  return {parser.blocks(), parser.labels(), parser.errors()};
}

struct TextCase {
  const char* script;
  Blocks expected;
};

TEST(CVelmoraParserTest, TextTagsCommentsAndEscapes) {
  const std::vector<TextCase> cases = {
      {"Hello@World", {print("Hello", 1), CScriptBlock("@", 1), print("World", 1)}},
      {"Hello ; note\n", {print("Hello ", 1)}},
      {"a\\;b", {print("a;b", 1)}},
      {"\\[x]\\@\\\\ // gone", {print("[x]@\\ ", 1)}},
      {"A/*one\ntwo*/B\nC", {print("AB", 1), print("C", 3)}},
      {"  lead\n  \\  kept", {print("lead", 1), print("  kept", 2)}},
      {"a\\\nb\nc", {print("a\nb", 1), print("c", 3)}},
      {"one\r\n\t\r\n// only a comment\ntwo\r\n", {print("one", 1), print("two", 4)}},
      {"[jump label=start]", {block("jump", {{"label", "start"}}, 1)}},
      {"[jump\n  label = start\n]", {block("jump", {{"label", "start"}}, 1)}},
      {"[font 20 bold size=3]", {block("font", {{"0", "20"}, {"1", "bold"}, {"size", "3"}}, 1)}},
      {"[ch text=\"a;b\n[c] \\\"q\\\"\" x=1 x=2]\nZ",
       {block("ch", {{"text", "a;b\n[c] \"q\""}, {"x", "2"}}, 1), print("Z", 3)}},
      {"[a\tb=1;c]\n]", {block("a", {{"b", "1"}}, 1)}},
      {"[]x[unclosed v=1", {print("x", 1)}},
      {"[a v=\"never closed]", {}},
      {"[lua]\nlocal t = '[x]'\n[/lua]\nZ",
       {block("lua", {{"script", "\nlocal t = '[x]'\n"}}, 1), print("Z", 4)}},
      {"[lua v=1]x = 1\n", {block("lua", {{"v", "1"}}, 1)}},
  };
  // In the tag cases, arguments may span lines, bare words become positional parameters "0", "1"
  // and so on, and a repeated name keeps its last value. Quoted values keep ";", brackets, escaped
  // quotes and newlines, and an empty or unclosed tag leaves no block.
  for (const auto& testCase : cases) {
    const Parsed parsed = parse(testCase.script);
    EXPECT_EQ(parsed.blocks, testCase.expected) << testCase.script;
    // None of these inputs, the unclosed ones included, is expected to record an error.
    EXPECT_TRUE(parsed.errors.empty()) << testCase.script;
  }
}

TEST(CVelmoraParserTest, LabelsStartAtColumnZeroOrAfterTabs) {
  // A label maps to the index of the next block. "*start" before A gives 0. "  *start" after
  // spaces stays text, and text after a comma is ignored. "*next" is defined twice: the
  // tab-indented one at index 2 is replaced by the later one after B, giving 3.
  const Parsed parsed = parse("*start\nA\n  *start\n\t*next ignored,args\nB\n*next\n");
  EXPECT_EQ(parsed.blocks, (Blocks{print("A", 2), print("*start", 3), print("B", 5)}));
  EXPECT_EQ(parsed.labels, (CVelmoraParser::Labels{{"start", 0}, {"next", 3}}));

  // An editor's UTF-8 byte-order mark is neither text nor in the way of a first label.
  const Parsed marked = parse("\xEF\xBB\xBF*start\nA\n");
  // The mark is skipped, so "*start" still sits at column zero and "A" is the first block.
  EXPECT_EQ(marked.blocks, Blocks{print("A", 2)});
  EXPECT_EQ(marked.labels, (CVelmoraParser::Labels{{"start", 0}}));
}

TEST(CVelmoraParserTest, IfElseifElseCompilesToSevenBlocks) {
  const Parsed parsed = parse("[if exp=\"f.a==1\"]\nA\n[elseif exp=\"f.a==2\"]\nB\n[else]\nC\n[/if]\n");
  // Trace: the if at 0 falls to the elseif at 3 when false. A sits at 1, then a jump at 2 goes to
  // 7, past the end. The elseif's index 6 is C, B sits at 4, and its jump at 5 also goes to 7.
  // [else] and [/if] add no blocks of their own.
  EXPECT_EQ(parsed.blocks, (Blocks{block("if", {{"exp", "f.a==1"}, {"\vindex", "3"}}, 1), print("A", 2),
                                   jumpTo(7), block("elseif", {{"exp", "f.a==2"}, {"\vindex", "6"}}, 3),
                                   print("B", 4), jumpTo(7), print("C", 6)}));
  // A well-formed chain records no errors.
  EXPECT_TRUE(parsed.errors.empty());
}

TEST(CVelmoraParserTest, NestedLoopAndIfJumpTargets) {
  const Parsed parsed = parse("[loop]\n[if exp=1]\nA\n[/if]\n[/loop]\n[loop]");
  EXPECT_EQ(parsed.blocks,
            (Blocks{block("loop", {{"\vindex", "4"}}, 1), block("if", {{"exp", "1"}, {"\vindex", "3"}}, 2),
                    print("A", 3), jumpTo(0), CScriptBlock("loop", 6)}));
}

TEST(CVelmoraParserTest, StructureErrorsAreRecordedAndTheTagDropped) {
  const Parsed doubleElse = parse("[if]\n[else]\nA\n[else]\nB\n[/if]");
  EXPECT_EQ(doubleElse.blocks,
            (Blocks{block("if", {{"\vindex", "2"}}, 1), jumpTo(4), print("A", 3), print("B", 5)}));
  // Errors start with the line number in parentheses.
  EXPECT_EQ(doubleElse.errors, std::vector<std::string>{"(4): else の次に else がきています。"});

  const Parsed strays =
      parse("[elseif]\n[else]\n[/if]\n[/loop]\n[if][else][elseif]\n[&what]\n[&scpsupport char=x]");
  EXPECT_EQ(strays.errors, (std::vector<std::string>{
                               "(1): elseif に対応する if が見つかりません。",
                               "(2): else に対応する if が見つかりません。",
                               "(3): /if に対応する if が見つかりません。",
                               "(4): /loop に対応する loop が見つかりません。",
                               "(5): else の次に elseif がきています。",
                               "(6): 未知のプリプロセッサ &what が見つかりました。無視されます。",
                               "(7): &scpsupport modeパラメータが不正です。",
                           }));
  // The if is never closed, so its else jump keeps no target.
  EXPECT_EQ(strays.blocks, (Blocks{block("if", {{"\vindex", "2"}}, 5), CScriptBlock("\vgoto", 0)}));
}

TEST(CVelmoraParserTest, LetterLineTagsNeedTagIni) {
  // With letter line tags on, a line that starts with a word is read as a tag rather than text.
  const std::string script = "wait 100, fast\nsnap\n";
  const Parsed without = parse(script, true);
  // "snap" has no arguments and still becomes a block without tag settings. The line with
  // arguments is dropped with an error.
  EXPECT_EQ(without.blocks, Blocks{CScriptBlock("snap", 2)});
  EXPECT_EQ(
      without.errors,
      std::vector<std::string>{
          "(1): "
          "スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。"});

  const Parsed withTags = parse(script, true, tagIni("[wait]\n0=time\n1=mode\n"));
  // Arguments split at commas and take the names of keys 0 and 1. The blank before "fast" is kept
  // in the value.
  EXPECT_EQ(withTags.blocks,
            (Blocks{block("wait", {{"time", "100"}, {"mode", " fast"}}, 1), CScriptBlock("snap", 2)}));

  const Parsed missingKey = parse("wait 1,2,3\n", true, tagIni("[wait]\n0=time\n1=mode\n"));
  // Three arguments but only two keys: the whole line is dropped and nothing else appears.
  EXPECT_TRUE(missingKey.blocks.empty());
  EXPECT_EQ(missingKey.errors,
            std::vector<std::string>{
                "(1): スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定"
                "が見つからないか、不足しているため、無視されます。"});

  const Parsed allowZero = parse("[&linetag allow=0]\nwait 100, fast\n", true);
  // allow=0 turns line tags off, so the line stays text, and no error follows even without tag
  // settings.
  EXPECT_EQ(allowZero.blocks, Blocks{print("wait 100, fast", 2)});
  EXPECT_TRUE(allowZero.errors.empty());

  const Parsed prefixed =
      parse("[&linetag allow=1 prefix=#]\n#wait 5\nwait 5\n", true, tagIni("[wait]\n0=time\n"));
  EXPECT_EQ(prefixed.blocks, (Blocks{block("wait", {{"time", "5"}}, 2), print("wait 5", 3)}));

  // A second prefix joins the first; only a directive without one resets to "*".
  const Parsed twoPrefixes = parse(
      "[&linetag allow=1 prefix=#]\n[&linetag allow=1 prefix=%]\n#wait 1\n%wait 2\n"
      "[&linetag allow=1]\n#wait 3\n",
      true, tagIni("[wait]\n0=time\n"));
  // After the reset to "*", "#wait 3" no longer matches and stays text.
  EXPECT_EQ(twoPrefixes.blocks, (Blocks{block("wait", {{"time", "1"}}, 3), block("wait", {{"time", "2"}}, 4),
                                        print("#wait 3", 6)}));
}

TEST(CVelmoraParserTest, DirectivesInsertScriptText) {
  const Parsed parsed = parse(
      "[&scpsupport mode=add char=」 command=p]\n"
      "[&scpsupport mode=addsp command=@]\n"
      "[&autoinsert target=linehead command=\"[indent]\"]\n"
      "[&autoinsert target=blankline command=\"[r]\"]\n"
      "「あ」\n"
      "\n"
      "いう\n"
      "[&scpsupport]\n"
      "[&autoinsert target=linehead]\n"
      "え\n");
  EXPECT_EQ(parsed.blocks,
            (Blocks{CScriptBlock("indent", 5), print("「あ」", 5), CScriptBlock("p", 5), CScriptBlock("r", 6),
                    CScriptBlock("indent", 7), print("いう", 7), CScriptBlock("@", 7), print("え", 10)}));
  EXPECT_TRUE(parsed.errors.empty());

  // Inserted text that is itself text at a line head does not insert again.
  const Parsed nested = parse("[&autoinsert target=linehead command=\"- \"]\nA\nB");
  // Each line gets one "- " text block and no more, even though that block itself starts a line.
  EXPECT_EQ(nested.blocks, (Blocks{print("- ", 2), print("A", 2), print("- ", 3), print("B", 3)}));
}

TEST(CVelmoraParserTest, InsertionsStopAtABudgetTiedToTheScriptSize) {
  // Every line end would insert 2000 click waits into 2000 lines: four million blocks
  // from 6 KB of script. The insertions stop with one error; the script's own text stays.
  std::string script = "[&autoinsert target=lineend command=\"" + std::string(2000, '@') + "\"]\n";
  for (int i = 0; i < 2000; ++i) script += "a\n";
  const Parsed parsed = parse(script);
  // Far below the roughly four million blocks that full insertion would give.
  EXPECT_LT(parsed.blocks.size(), 500000u);
  EXPECT_EQ(std::count(parsed.blocks.begin(), parsed.blocks.end(), print("a", 2)), 1);
  EXPECT_EQ(std::count_if(parsed.blocks.begin(), parsed.blocks.end(),
                          [](const CScriptBlock& b) { return b.name() == "print"; }),
            2000);
  ASSERT_EQ(parsed.errors.size(), 1u);
  // The single error follows the line-numbered "(n):" form.
  EXPECT_EQ(parsed.errors[0].rfind("(", 0), 0u);
}

TEST(CVelmoraParserTest, ShiftJisTrailBytesAreNeverSyntax) {
  // "ソ" ends in 0x5C (backslash) and "ー" in 0x5B ("[") in code page 932.
  const std::string so = fromUtf8("ソ", CharsetShiftJis);
  const std::string bar = fromUtf8("ー", CharsetShiftJis);
  // Confirms the conversion gives those bytes before the parse depends on them.
  ASSERT_EQ(so, "\x83\x5C");
  ASSERT_EQ(bar, "\x81\x5B");
  // The label, the text, a named and a positional tag value and an unknown directive name all
  // contain the trail bytes. None of them may be split or taken as an escape or a bracket.
  const Parsed parsed = parse("*" + so + "\n" + so + bar + "@[ch v=" + so + " " + bar + "]\n[&" + so + "]",
                              false, nullptr, CharsetShiftJis);
  // so + bar stays one text block ended only by the real "@". The tag value "so" is not cut by the
  // 0x5C byte, and "bar" becomes positional parameter "0".
  EXPECT_EQ(parsed.blocks,
            (Blocks{print(so + bar, 2), CScriptBlock("@", 2), block("ch", {{"v", so}, {"0", bar}}, 2)}));
  EXPECT_EQ(parsed.labels, (CVelmoraParser::Labels{{so, 0}}));
  ASSERT_EQ(parsed.errors.size(), 1u);
  // The error text comes back in the script's charset, so it is converted to UTF-8 to compare.
  EXPECT_EQ(convertCharset(parsed.errors[0], CharsetShiftJis, CharsetUtf8),
            "(3): 未知のプリプロセッサ &ソ が見つかりました。無視されます。");
}

TEST(CVelmoraParserTest, LeadByteBeforeNewlineStandsAlone) {
  // A broken character at a line's end must not swallow the newline: the next line
  // keeps its label and every later block its line number.
  for (const int charset : {CharsetShiftJis, CharsetUtf8}) {
    // A lone Shift_JIS lead byte, or the first two bytes of a three-byte UTF-8 sequence.
    const std::string broken = charset == CharsetShiftJis ? "\x81" : "\xE3\x81";
    const Parsed parsed =
        parse("A" + broken + "\n*next\n[p a=" + broken + "\n]\nB\n", false, nullptr, charset);
    EXPECT_EQ(parsed.blocks, (Blocks{print("A" + broken, 1), block("p", {{"a", broken}}, 3), print("B", 5)}))
        << charset;
    EXPECT_EQ(parsed.labels, (CVelmoraParser::Labels{{"next", 1}})) << charset;
  }
}

// An invalid lead byte or a character cut short is one invalid character: the quote,
// space or newline after it stays syntax, and the line is reported. (In Shift_JIS a
// "]" is a valid trail byte, so only UTF-8 can keep a bracket after a stray lead.)
TEST(CVelmoraParserTest, InvalidBytesNeverSwallowSyntaxAndAreReported) {
  struct Case {
    int charset;
    std::string bad;
  };
  // UTF-8 cases: 0xF8 and 0xFF are never valid, 0xC0 cannot begin a valid sequence, and 0x80 is a
  // lone continuation byte. The Shift_JIS cases are lead bytes followed by a quote, space or
  // newline.
  const Case cases[] = {
      {CharsetUtf8, "\xF8"}, {CharsetUtf8, "\xFF"},     {CharsetUtf8, "\xE3\x81"}, {CharsetUtf8, "\xC0"},
      {CharsetUtf8, "\x80"}, {CharsetShiftJis, "\x81"}, {CharsetShiftJis, "\xFC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    const Parsed parsed = parse("[a x=\"" + c.bad + "\"]\n[b y=" + c.bad + " z=1]\ntext" + c.bad + "\n[c]\n",
                                false, nullptr, c.charset);
    EXPECT_EQ(parsed.blocks, (Blocks{block("a", {{"x", c.bad}}, 1), block("b", {{"y", c.bad}, {"z", "1"}}, 2),
                                     print("text" + c.bad, 3), block("c", {}, 4)}));
    ASSERT_EQ(parsed.errors.size(), 3u);
    for (int line = 1; line <= 3; ++line)
      EXPECT_EQ(convertCharset(parsed.errors[static_cast<std::size_t>(line - 1)], c.charset, CharsetUtf8),
                "(" + std::to_string(line) + "): 文字コードとして正しくないバイトがあります。");
  }
  // Valid characters are no error.
  EXPECT_TRUE(parse("[a x=\"あ\xF0\x9F\x98\x80\"]\n").errors.empty());
}

TEST(CVelmoraParserTest, AZeroByteIsAnErrorWithItsLine) {
  // The explicit length 11 keeps the embedded zero byte, which a C string would end at.
  const Parsed parsed = parse(std::string("A\n[b]\0[c]\n", 11));
  // Reading stops at the zero byte, so "[c]" after it never appears.
  EXPECT_EQ(parsed.blocks, (Blocks{print("A", 1), block("b", {}, 2)}));
  ASSERT_EQ(parsed.errors.size(), 1u);
  EXPECT_EQ(parsed.errors[0], "(2): NUL バイトがあります。ここから後ろは読み込まれません。");
}

TEST(CVelmoraParserTest, MultiByteLineTagPrefixIsOneWholeCharacter) {
  // A full-width prefix shares its lead byte with the brackets that open dialogue
  // lines ("「" in code page 932, "（" in UTF-8); those lines stay text.
  const struct {
    int charset;
    const char* dialogue;
  } cases[] = {{CharsetShiftJis, "「あ」"}, {CharsetUtf8, "（あ）"}};
  for (const auto& testCase : cases) {
    const std::string dialogue = fromUtf8(testCase.dialogue, testCase.charset);
    // The prefix is the full-width "＃", converted to the case's charset together with its line.
    const std::string script =
        fromUtf8("[&linetag allow=1 prefix=＃]\n＃wait 5\n", testCase.charset) + dialogue + "\n";
    const Parsed parsed = parse(script, true, tagIni("[wait]\n0=time\n"), testCase.charset);
    // The dialogue line shares only a lead byte with the prefix, so it stays plain text.
    EXPECT_EQ(parsed.blocks, (Blocks{block("wait", {{"time", "5"}}, 2), print(dialogue, 3)}))
        << testCase.dialogue;
    EXPECT_TRUE(parsed.errors.empty()) << testCase.dialogue;
  }
}

// Writes a 32-bit value as four bytes, least significant first.
std::string word(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}
// A string record: its byte count as a word, the bytes, then one zero byte that the count leaves
// out.
std::string asbString(const std::string& text) {
  return word(static_cast<std::uint32_t>(text.size())) + text + '\0';
}

TEST(CVelmoraParserTest, PrecompiledScripts) {
  const std::string records = word(0) + asbString("lyc") + word(7) + word(2) + asbString("id") +
                              asbString("bg") + asbString("file") + asbString("a.png") + word(1) +
                              asbString("start") + word(9) + asbString("skipped") + word(0) + asbString("@") +
                              word(8) + word(0);
  // The header is "ASB", a fourth byte, a zero fifth byte and a 32-bit word, followed by the
  // records.
  const std::string script = std::string("ASB7", 4) + '\0' + word(4) + records;
  CVelmoraParser parser(nullptr);
  parser.setText(script);
  parser.parse();
  // Only two blocks come out of these records, and no block is named "skipped".
  EXPECT_EQ(parser.blocks(),
            (Blocks{block("lyc", {{"id", "bg"}, {"file", "a.png"}}, 7), CScriptBlock("@", 8)}));
  EXPECT_EQ(parser.labels(), (CVelmoraParser::Labels{{"start", 1}}));
  EXPECT_TRUE(parser.errors().empty());

  // Hostile counts and lengths end at the data's end with one error, keeping what was read.
  const std::string hostile[] = {
      std::string("ASB\0\0", 5),
      std::string("ASB\0\0", 5) + word(0xFFFFFFFF) + records,
      std::string("ASB\0\0", 5) + word(1) + word(0) + word(0xFFFFFFFF) + "lyc",
      std::string("ASB\0\0", 5) + word(1) + word(0) + asbString("a") + word(1) + word(0xFFFFFFF0) +
          asbString("x"),
  };
  // Blocks each hostile input keeps. The second keeps the two that its intact records give before
  // the data runs out.
  const std::size_t keptBlocks[] = {0, 2, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    CVelmoraParser broken(nullptr);
    broken.setText(hostile[i]);
    broken.parse();
    EXPECT_EQ(broken.blocks().size(), keptBlocks[i]) << i;
    EXPECT_EQ(broken.errors().size(), 1u) << i;
  }

  // Parameters come in any order; of equal names the last one stands.
  CVelmoraParser unsorted(nullptr);
  unsorted.setText(std::string("ASB0\0", 5) + word(1) + word(0) + asbString("ch") + word(3) + word(3) +
                   asbString("b") + asbString("1") + asbString("a") + asbString("x") + asbString("b") +
                   asbString("2"));
  unsorted.parse();
  // The parameters compare as a sorted map: "a" comes before "b", and "b" holds its second value,
  // 2.
  EXPECT_EQ(unsorted.blocks(), Blocks{block("ch", {{"a", "x"}, {"b", "2"}}, 3)});

  // Without the zero fifth byte it is ordinary text.
  const Parsed text = parse("ASB1x");
  // The fifth byte here is "x", not zero, so the parser reads it as script text.
  EXPECT_EQ(text.blocks, Blocks{print("ASB1x", 1)});
}

}  // namespace
}  // namespace velmora
