// The var tag: basic forms, dispatch, string functions and encodings.
#include "script/CVarTag.h"

#include <gtest/gtest.h>

#include "VarTagTestHost.h"
#include "file/Charset.h"

namespace velmora {
namespace {

// When data is given, it is stored as the literal string "1+2" without computing it, and the
// system function (array) is not run, so no v.size appears.
TEST(VarTagTest, DataWinsOverSystemAndIsStoredUnevaluated) {
  CVarTagTestHost host(CharsetUtf8);
  host.run({{"name", "v"}, {"data", "1+2"}, {"system", "array"}});
  EXPECT_EQ(host.get("v"), "1+2");
  EXPECT_TRUE(host.variables().find("v")->isString());
  EXPECT_FALSE(host.exists("v.size"));
}

// A named delete removes that array's entries ("arr.size", "arr.0") but not "arrow", which only
// shares the prefix. A delete without a name clears the other variables but keeps "s.keep", so
// names starting with "s." survive it.
TEST(VarTagTest, DeleteFollowsTheEraseRules) {
  CVarTagTestHost host(CharsetUtf8);
  for (const char* name : {"arr.size", "arr.0", "arrow", "s.keep", "g.go"}) host.variables().setInt(name, 1);
  host.run({{"system", "delete"}, {"name", "arr"}});
  EXPECT_FALSE(host.exists("arr.size"));
  EXPECT_FALSE(host.exists("arr.0"));
  EXPECT_TRUE(host.exists("arrow"));
  host.run({{"system", "delete"}});
  EXPECT_FALSE(host.exists("arrow"));
  EXPECT_FALSE(host.exists("g.go"));
  EXPECT_TRUE(host.exists("s.keep"));
}

// var_exist writes 1 or 0 into name and never creates the target. With local=1 only the top frame
// is searched, and with no frame the answer is 0. With local=0 the main map is searched.
TEST(VarTagTest, VarExistMainAndLocal) {
  CVarTagTestHost host(CharsetUtf8);
  host.variables().setInt("global_one", 3);
  host.run({{"system", "var_exist"}, {"name", "r"}, {"target", "global_one"}});
  EXPECT_EQ(host.get("r"), "1");
  host.run({{"system", "var_exist"}, {"name", "r"}, {"target", "nothing"}});
  EXPECT_EQ(host.get("r"), "0");
  EXPECT_FALSE(host.exists("nothing"));  // testing never defines the target

  host.run({{"system", "var_exist"}, {"name", "r"}, {"target", "global_one"}, {"local", "1"}});
  EXPECT_EQ(host.get("r"), "0");  // no frame at all
  host.variables().pushFrame();
  host.variables().topFrame()->setString("param", "x");
  host.run({{"system", "var_exist"}, {"name", "r"}, {"target", "param"}, {"local", "1"}});
  EXPECT_EQ(host.get("r"), "1");
  host.run({{"system", "var_exist"}, {"name", "r"}, {"target", "global_one"}, {"local", "1"}});
  EXPECT_EQ(host.get("r"), "0");
  host.run({{"system", "var_exist"}, {"name", "r"}, {"target", "global_one"}, {"local", "0"}});
  EXPECT_EQ(host.get("r"), "1");
}

// array creates list.size as 0. An unknown system function, or a var tag with only a name, changes
// nothing and logs nothing.
TEST(VarTagTest, ArrayAndUnknownFunctions) {
  CVarTagTestHost host(CharsetUtf8);
  host.run({{"system", "array"}, {"name", "list"}});
  EXPECT_EQ(host.get("list.size"), "0");

  host.run({{"system", "no_such_function"}, {"name", "x"}});
  host.run({{"name", "x"}});
  EXPECT_FALSE(host.exists("x"));
  EXPECT_TRUE(host.log().empty());

  // Engine-state questions go to the host; unanswered, they change nothing.
  host.run({{"system", "screen_width"}, {"name", "w"}});
  host.run({{"system", "get_backlog_size"}, {"name", "b"}});
  EXPECT_EQ(host.asked(), (std::vector<std::string>{"screen_width", "get_backlog_size"}));
  EXPECT_FALSE(host.exists("w"));
  EXPECT_FALSE(host.exists("b"));
}

// expected is a copy of the host's generator, stepped in lockstep with the tag. With no bounds, r
// is the draw modulo 65536. With min 10 and max 12, it is 10 plus that value modulo 3: a draw
// leaving 40001 gives 40001 % 3 = 2, so r is 12.
TEST(VarTagTest, RandomDrawsFromTheEngineGenerator) {
  CVarTagTestHost host(CharsetUtf8);
  std::mt19937 expected = host.randomGenerator();
  host.run({{"system", "random"}, {"name", "r"}});
  EXPECT_EQ(host.variables().getInt("r"), static_cast<int>(expected() % 65536u));
  host.run({{"system", "random"}, {"name", "r"}, {"min", "10"}, {"max", "12"}});
  EXPECT_EQ(host.variables().getInt("r"), 10 + static_cast<int>(expected() % 65536u % 3));
  host.run({{"system", "random"}, {"name", "r"}, {"min", "-3"}, {"max", "-3"}});
  EXPECT_EQ(host.variables().getInt("r"), -3);
  // The call with min and max both -3 still consumes a draw, so the copy skips one to stay in
  // step.
  expected();
  // With only one bound given, the bounds are ignored and the full 0 to 65535 range is used.
  host.run({{"system", "random"}, {"name", "r"}, {"max", "5"}});  // one bound: the full range
  EXPECT_EQ(host.variables().getInt("r"), static_cast<int>(expected() % 65536u));

  host.variables().setString("r", "kept");
  // When min is greater than max, r keeps its string value. The loop after it only checks ranges,
  // so it does not depend on whether a draw was used here.
  host.run({{"system", "random"}, {"name", "r"}, {"min", "5"}, {"max", "1"}});
  EXPECT_EQ(host.get("r"), "kept");
  for (int i = 0; i < 200; ++i) {
    host.run({{"system", "random"}, {"name", "r"}, {"min", "1"}, {"max", "6"}});
    const int value = host.variables().getInt("r");
    ASSERT_TRUE(value >= 1 && value <= 6) << value;
  }
}

// A var tag's parameters besides name, and the value r must hold afterwards.
struct FunctionCase {
  std::vector<std::pair<const char*, std::string>> parameters;
  const char* result;  // the variable r afterwards
};

// Each case gets a fresh host with r preset to "unchanged", so a case where the tag does nothing
// expects "unchanged". The block is run directly through CVarTag with name fixed to r. No case may
// log, so error cases live in their own tests.
void runTable(int charset, const std::vector<FunctionCase>& cases) {
  for (const auto& c : cases) {
    CVarTagTestHost host(charset);
    host.variables().setString("r", "unchanged");
    CScriptBlock block("var", 1);
    block.set("name", "r");
    for (const auto& [name, value] : c.parameters) block.set(name, value);
    CVarTag().execute(block, host);
    EXPECT_EQ(host.get("r"), c.result) << block.text();
    EXPECT_TRUE(host.log().empty()) << block.text();
  }
}

TEST(VarTagStringsTest, LengthFindSubstrTable) {
  // Two characters that become two bytes each in Shift_JIS, four bytes in all.
  const std::string sjisAi = convertCharset("\u3042\u3044", CharsetUtf8, CharsetShiftJis);
  // length counts bytes by default and with mode 0 (4 here), characters with mode 1 (2), and
  // leaves r unchanged with mode 2. find gives a byte index, -1 when absent and 0 for an empty
  // string. substr without position starts at 0, and without length gives "".
  runTable(CharsetShiftJis,
           {
               {{{"system", "length"}, {"source", sjisAi}}, "4"},
               {{{"system", "length"}, {"source", sjisAi}, {"mode", "0"}}, "4"},
               {{{"system", "length"}, {"source", sjisAi}, {"mode", "1"}}, "2"},
               {{{"system", "length"}, {"source", sjisAi}, {"mode", "2"}}, "unchanged"},
               {{{"system", "length"}, {"source", ""}, {"mode", "1"}}, "0"},
               {{{"system", "find"}, {"source", "abc"}, {"string", "b"}}, "1"},
               {{{"system", "find"}, {"source", "abc"}, {"string", "x"}}, "-1"},
               {{{"system", "find"}, {"source", "abc"}, {"string", ""}}, "0"},
               {{{"system", "find"}, {"source", "abcabc"}, {"string", "ca"}}, "2"},
               {{{"system", "substr"}, {"source", "abcdef"}, {"position", "2"}, {"length", "3"}}, "cde"},
               {{{"system", "substr"}, {"source", "abcdef"}, {"position", "3"}, {"length", "3"}}, "def"},
               {{{"system", "substr"}, {"source", "abcdef"}, {"length", "2"}}, "ab"},
               {{{"system", "substr"}, {"source", "abcdef"}}, ""},
           });
  // Under UTF-8 the same two characters are 6 bytes but still 2 characters.
  runTable(CharsetUtf8, {{{{"system", "length"}, {"source", "\u3042\u3044"}, {"mode", "1"}}, "2"},
                         {{{"system", "length"}, {"source", "\u3042\u3044"}}, "6"}});
}

// Bad substr bounds leave r untouched and log exactly one level-1 message in the host's charset.
// With source "abcdef" (6 bytes), 4+3 and 7+0 both exceed 6. Two INT_MAX values must also be
// caught even though their sum overflows 32 bits.
TEST(VarTagStringsTest, SubstrErrorsLeaveTheVariableUnchanged) {
  struct Case {
    const char* position;
    const char* length;
    const char* message;
  };
  const Case cases[] = {
      {"4", "3", "positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。"},
      {"7", "0", "positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。"},
      {"2147483647", "2147483647",
       "positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。"},
      {"-1", "2", "positionパラメータまたはlengthパラメータに負の値が設定されています。"},
      {"0", "-2", "positionパラメータまたはlengthパラメータに負の値が設定されています。"},
  };
  for (const int charset : {CharsetShiftJis, CharsetUtf8}) {
    for (const auto& c : cases) {
      CVarTagTestHost host(charset);
      host.variables().setString("r", "before");
      host.run({{"system", "substr"},
                {"name", "r"},
                {"source", "abcdef"},
                {"position", c.position},
                {"length", c.length}});
      EXPECT_EQ(host.get("r"), "before");
      ASSERT_EQ(host.log().size(), 1u);
      EXPECT_EQ(host.log()[0].level, 1);
      // The expected message is converted from UTF-8 to the host's charset before comparing.
      EXPECT_EQ(host.log()[0].message, fromUtf8(c.message, charset));
    }
  }
}

// implode joins a.0 up to a.(size-1) with "," or the given delimiter. A missing element gives an
// empty piece, so size 4 with a.1 erased yields "x,,z,". An unknown source gives "", and no source
// at all leaves the target uncreated.
TEST(VarTagStringsTest, ImplodeJoinsTheArray) {
  CVarTagTestHost host(CharsetUtf8);
  host.variables().setInt("a.size", 3);
  host.variables().setString("a.0", "x");
  host.variables().setString("a.1", "y");
  host.variables().setString("a.2", "z");
  host.run({{"system", "implode"}, {"name", "r"}, {"source", "a"}});
  EXPECT_EQ(host.get("r"), "x,y,z");
  host.run({{"system", "implode"}, {"name", "r"}, {"source", "a"}, {"delimiter", " - "}});
  EXPECT_EQ(host.get("r"), "x - y - z");
  host.variables().erase("a.1");
  host.variables().setInt("a.size", 4);
  host.run({{"system", "implode"}, {"name", "r"}, {"source", "a"}});
  EXPECT_EQ(host.get("r"), "x,,z,");
  host.run({{"system", "implode"}, {"name", "r"}, {"source", "none"}});
  EXPECT_EQ(host.get("r"), "");
  host.run({{"system", "implode"}, {"name", "q"}});
  EXPECT_FALSE(host.exists("q"));
  // A size of INT_MAX must still end with a result under 2 MiB.
  host.variables().setInt("huge.size", 2147483647);  // bounded, not gigabytes of commas
  host.run({{"system", "implode"}, {"name", "r"}, {"source", "huge"}});
  EXPECT_LT(host.get("r").size(), 2u << 20);
}

// Backslash escapes a delimiter, and a doubled backslash gives one backslash. A lone trailing
// backslash is dropped. An empty source gives one empty piece. Each character of a delimiter
// parameter such as "; " splits on its own. The escape character can be replaced. A Shift_JIS
// character ending in 0x5C is not taken as an escape.
TEST(VarTagStringsTest, ExplodeTable) {
  struct Case {
    int charset;
    std::vector<std::pair<const char*, std::string>> parameters;
    std::vector<std::string> pieces;
  };
  const std::string so = "\x83\x5C";  // a Shift_JIS character whose trail byte is a backslash
  const Case cases[] = {
      {CharsetUtf8, {{"source", "a,b\\,c,,d"}}, {"a", "b,c", "", "d"}},
      {CharsetUtf8, {{"source", ""}}, {""}},
      {CharsetUtf8, {{"source", "a,"}}, {"a", ""}},
      {CharsetUtf8, {{"source", ",,"}}, {"", "", ""}},
      {CharsetUtf8, {{"source", "a\\"}}, {"a"}},
      {CharsetUtf8, {{"source", "a\\\\b"}}, {"a\\b"}},
      {CharsetUtf8, {{"source", "a;b c"}, {"delimiter", "; "}}, {"a", "b", "c"}},
      {CharsetUtf8, {{"source", "a,b#,c"}, {"escape", "#"}}, {"a", "b,c"}},
      {CharsetUtf8, {{"source", "a\u3001b"}, {"delimiter", "\u3001"}}, {"a", "b"}},
      {CharsetShiftJis, {{"source", "a" + so + ",b"}}, {"a" + so, "b"}},
  };
  for (const auto& c : cases) {
    CVarTagTestHost host(c.charset);
    CScriptBlock block("var", 1);
    block.set("system", "explode");
    block.set("name", "p");
    for (const auto& [name, value] : c.parameters) block.set(name, value);
    CVarTag().execute(block, host);
    // p.size must equal the number of pieces before the pieces themselves are compared.
    ASSERT_EQ(host.variables().getInt("p.size"), static_cast<int>(c.pieces.size())) << block.text();
    for (std::size_t i = 0; i < c.pieces.size(); ++i)
      EXPECT_EQ(host.get("p." + std::to_string(i)), c.pieces[i]) << block.text() << " piece " << i;
  }
  // Without a source, explode creates nothing, not even p.size.
  CVarTagTestHost host(CharsetUtf8);
  host.run({{"system", "explode"}, {"name", "p"}});
  EXPECT_FALSE(host.exists("p.size"));
}

// url_encode keeps letters, digits and "-._~" and percent-encodes the rest, space included as %20.
// url_decode turns "+" into a space, accepts lowercase hex and leaves broken escapes as they are.
// Character references take decimal or x/X hex with an optional semicolon. A lone surrogate
// becomes U+FFFD, an empty or named reference is left as is, and a hex value above FFFF without
// surrogates keeps only its low 16 bits.
TEST(VarTagCodecsTest, UrlBase64AndReferencesTable) {
  runTable(
      CharsetUtf8,
      {
          {{{"system", "url_encode"}, {"source", "a b~"}}, "a%20b~"},
          {{{"system", "url_encode"}, {"source", "AZaz09-._~!*/+"}}, "AZaz09-._~%21%2A%2F%2B"},
          {{{"system", "url_encode"}, {"source", "\u3042"}}, "%E3%81%82"},
          {{{"system", "url_decode"}, {"source", "a+b%41"}}, "a bA"},
          {{{"system", "url_decode"}, {"source", "%e3%81%82"}}, "\u3042"},
          {{{"system", "url_decode"}, {"source", "100%"}}, "100%"},
          {{{"system", "url_decode"}, {"source", "%4"}}, "%4"},
          {{{"system", "url_decode"}, {"source", "%zz"}}, "%zz"},
          {{{"system", "base64_encode"}, {"source", ""}}, ""},
          {{{"system", "base64_encode"}, {"source", "f"}}, "Zg=="},
          {{{"system", "base64_encode"}, {"source", "fo"}}, "Zm8="},
          {{{"system", "base64_encode"}, {"source", "foobar"}}, "Zm9vYmFy"},
          {{{"system", "base64_encode"}, {"source", std::string("\xff\x00\xfe", 3)}}, "/wD+"},
          {{{"system", "character_reference_to_utf8"}, {"source", "&#65;&#x3042;&#X3044;"}}, "A\u3042\u3044"},
          {{{"system", "character_reference_to_utf8"}, {"source", "x&#65 y"}}, "xAy"},
          {{{"system", "character_reference_to_utf8"}, {"source", "&#66"}}, "B"},
          {{{"system", "character_reference_to_utf8"}, {"source", "&#x1F600;"}}, "\uF600"},
          {{{"system", "character_reference_to_utf8"}, {"source", "&#xD83D;&#xDE00;!"}}, "\U0001F600!"},
          {{{"system", "character_reference_to_utf8"}, {"source", "&#xD83D;x"}}, "\uFFFDx"},
          {{{"system", "character_reference_to_utf8"}, {"source", "&#xDE00;"}}, "\uFFFD"},
          {{{"system", "character_reference_to_utf8"}, {"source", "&#; &#x; &amp;"}}, "&#; &#x; &amp;"},
      });
}

// The result is the Base64 of the HMAC-SHA1 of message under key. A missing message still produces
// a digest, and an 80-byte key is accepted. A key shorter than 20 bytes, or no key, sets r to an
// empty string rather than leaving it unchanged, and logs nothing.
TEST(VarTagCodecsTest, HmacSha1Base64) {
  const std::string block64(64, 'k');
  runTable(
      CharsetUtf8,
      {
          {{{"system", "hmac_sha1_base64"}, {"key", std::string(20, '\x0b')}, {"message", "Hi There"}},
           "thcxhlUFcmTii8C2+zeMjvFGvgA="},
          {{{"system", "hmac_sha1_base64"},
            {"key", std::string(80, '\xaa')},
            {"message", "Test Using Larger Than Block-Size Key - Hash Key First"}},
           "qkrl4VJy0A6VcFY3zoo7Ve1AIRI="},
          {{{"system", "hmac_sha1_base64"}, {"key", std::string(20, 'k')}}, "mt46LbKEAjZkAzZd2jPDqIvwtz8="},
          {{{"system", "hmac_sha1_base64"}, {"key", std::string(19, 'k')}, {"message", "m"}}, ""},
          {{{"system", "hmac_sha1_base64"}, {"message", "m"}}, ""},
      });
}

TEST(VarTagCodecsTest, CharsetConversions) {
  const std::string utf8 = "\u65e5\u672c\u8a9e\u306e\u6587\u7ae0";  // 日本語の文章
  const std::string sjis = convertCharset(utf8, CharsetUtf8, CharsetShiftJis);
  const std::string euc = convertCharset(utf8, CharsetUtf8, CharsetEucJp);
  // These checks make sure the conversions really changed the bytes, so a tag that copies its
  // source unchanged cannot pass.
  ASSERT_NE(sjis, utf8);
  ASSERT_NE(euc, utf8);
  // to_utf8 and to_sjis convert between UTF-8 and Shift_JIS. convert_encoding takes the names
  // sjis, utf8 and euc. Equal from and to pass the text through, and an empty source gives an
  // empty result.
  runTable(
      CharsetUtf8,
      {
          {{{"system", "to_utf8"}, {"source", sjis}}, utf8.c_str()},
          {{{"system", "to_sjis"}, {"source", utf8}}, sjis.c_str()},
          {{{"system", "convert_encoding"}, {"from", "sjis"}, {"to", "utf8"}, {"source", sjis}},
           utf8.c_str()},
          {{{"system", "convert_encoding"}, {"from", "utf8"}, {"to", "euc"}, {"source", utf8}}, euc.c_str()},
          {{{"system", "convert_encoding"}, {"from", "euc"}, {"to", "sjis"}, {"source", euc}}, sjis.c_str()},
          {{{"system", "convert_encoding"}, {"from", "utf8"}, {"to", "utf8"}, {"source", "abc"}}, "abc"},
          {{{"system", "convert_encoding"}, {"from", "utf8"}, {"to", "sjis"}, {"source", ""}}, ""},
      });
  // ISO-2022-JP round trip: escape sequences in, the same text out.
  CVarTagTestHost host(CharsetUtf8);
  host.run(
      {{"system", "convert_encoding"}, {"name", "j"}, {"from", "utf8"}, {"to", "jis"}, {"source", utf8}});
  // The converted text must start with the escape sequence that switches into the two-byte set,
  // showing the output really is in the jis encoding.
  EXPECT_EQ(host.get("j").substr(0, 3), "\x1b$B");
  host.run({{"system", "convert_encoding"},
            {"name", "u"},
            {"from", "jis"},
            {"to", "utf8"},
            {"source", host.get("j")}});
  // Converting the jis text back must give exactly the original UTF-8.
  EXPECT_EQ(host.get("u"), utf8);
}

TEST(VarTagCodecsTest, ConvertEncodingDetectsTheSourceWithoutFrom) {
  // A long sentence gives the detector enough multi-byte text to tell the three source charsets
  // apart.
  const std::string utf8 =
      "\u543e\u8f29\u306f\u732b\u3067\u3042\u308b\u3002\u540d\u524d\u306f\u307e\u3060\u7121\u3044\u3002"
      "\u3069\u3053\u3067\u751f\u308c\u305f\u304b\u3068\u3093\u3068\u898b\u5f53\u304c\u3064\u304b\u306c\u3002"
      "\u4f55\u3067\u3082\u8584\u6697\u3044\u3058\u3081\u3058\u3081\u3057\u305f\u6240\u3067\u30cb\u30e3\u30fc"
      "\u30cb\u30e3\u30fc\u6ce3\u3044\u3066\u3044\u305f\u4e8b\u3060\u3051\u306f\u8a18\u61b6\u3057\u3066\u3044"
      "\u308b\u3002";
  for (const int from : {CharsetShiftJis, CharsetEucJp, CharsetUtf8}) {
    CVarTagTestHost host(CharsetUtf8);
    const std::string source = convertCharset(utf8, CharsetUtf8, from);
    // Without from, the source charset is detected from the bytes. An unrecognised from name falls
    // back to detection as well.
    host.run({{"system", "convert_encoding"}, {"name", "r"}, {"to", "utf8"}, {"source", source}});
    EXPECT_EQ(host.get("r"), utf8) << "from charset " << from;
    host.run({{"system", "convert_encoding"},
              {"name", "r"},
              {"from", "bogus"},
              {"to", "utf8"},
              {"source", source}});
    EXPECT_EQ(host.get("r"), utf8) << "unknown from, charset " << from;
  }
  CVarTagTestHost host(CharsetUtf8);
  // Plain ASCII comes through unchanged when converted to Shift_JIS.
  host.run({{"system", "convert_encoding"}, {"name", "r"}, {"to", "sjis"}, {"source", "plain ascii"}});
  EXPECT_EQ(host.get("r"), "plain ascii");
}

TEST(VarTagCodecsTest, ConvertEncodingErrorsInOrder) {
  struct Case {
    std::vector<std::pair<const char*, std::string>> parameters;
    const char* message;
  };
  // A missing to is reported before a missing source, and an invalid to only once both are
  // present. Charset names are case sensitive, so "UTF8" is rejected.
  const Case cases[] = {
      {{{"source", "x"}, {"from", "utf8"}}, "変換先文字コード(to)の指定がありません。"},
      {{{"from", "utf8"}}, "変換先文字コード(to)の指定がありません。"},
      {{{"to", "latin1"}}, "変換元(source)の指定がありません。"},
      {{{"to", "utf8"}}, "変換元(source)の指定がありません。"},
      {{{"to", "latin1"}, {"source", "x"}}, "変換先文字コード(to)の指定が不正です。"},
      {{{"to", "UTF8"}, {"source", "x"}}, "変換先文字コード(to)の指定が不正です。"},
  };
  // Each error must log exactly one level-1 message in the host's charset and leave r as "before",
  // under both host charsets.
  for (const int charset : {CharsetShiftJis, CharsetUtf8}) {
    for (const auto& c : cases) {
      CVarTagTestHost host(charset);
      host.variables().setString("r", "before");
      CScriptBlock block("var", 1);
      block.set("system", "convert_encoding");
      block.set("name", "r");
      for (const auto& [name, value] : c.parameters) block.set(name, value);
      CVarTag().execute(block, host);
      EXPECT_EQ(host.get("r"), "before") << block.text();
      ASSERT_EQ(host.log().size(), 1u) << block.text();
      EXPECT_EQ(host.log()[0].level, 1);
      EXPECT_EQ(host.log()[0].message, fromUtf8(c.message, charset)) << block.text();
    }
  }
}

}  // namespace
}  // namespace velmora
