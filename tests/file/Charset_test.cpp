// Lead-byte rules and character lengths of the three charset codes.
#include "file/Charset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(CharsetTest, LeadBytesPerCharset) {
  struct Case {
    int charset;
    unsigned char byte;
    bool lead;
  };
  const Case cases[] = {
      {CharsetShiftJis, 0x81, true}, {CharsetShiftJis, 0x9F, true}, {CharsetShiftJis, 0xA0, false},
      {CharsetShiftJis, 0xE0, true}, {CharsetShiftJis, 0xFC, true}, {CharsetShiftJis, 0xFD, false},
      {CharsetShiftJis, 'a', false}, {CharsetEucJp, 0x8E, true},    {CharsetEucJp, 0xA1, true},
      {CharsetEucJp, 0xF5, false},   {CharsetUtf8, 0x80, true},     {CharsetUtf8, 0x7F, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isLeadByte(c.charset, c.byte), c.lead) << c.charset << " " << int(c.byte);
}

TEST(CharsetTest, CharacterLengthNeverRunsPastTheEnd) {
  const char* utf8 = "\xE3\x81\x82";  // one three-byte character
  EXPECT_EQ(characterLength(CharsetUtf8, utf8, utf8 + 3), 3u);
  EXPECT_EQ(characterLength(CharsetUtf8, utf8, utf8 + 2), 2u);
  const char* sjis = "\x82\xA0";
  EXPECT_EQ(characterLength(CharsetShiftJis, sjis, sjis + 2), 2u);
  EXPECT_EQ(characterLength(CharsetShiftJis, sjis, sjis + 1), 1u);
  EXPECT_EQ(characterLength(CharsetUtf8, utf8, utf8), 0u);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(CharsetTest, ConvertsBetweenShiftJisAndUtf8) {
  const std::string utf8 = "\xE3\x81\x82\xE3\x81\x84";  // two hiragana
  const std::string sjis = "\x82\xA0\x82\xA2";
  EXPECT_EQ(convertCharset(utf8, CharsetUtf8, CharsetShiftJis), sjis);
  EXPECT_EQ(convertCharset(sjis, CharsetShiftJis, CharsetUtf8), utf8);
  EXPECT_EQ(convertCharset("abc", CharsetUtf8, CharsetUtf8), "abc");
  // An invalid byte is dropped, the rest converts.
  EXPECT_EQ(convertCharset(std::string("a\xFF") + utf8, CharsetUtf8, CharsetShiftJis), "a" + sjis);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// "表" (0x95 0x5C) and "ソ" (0x83 0x5C) end in the byte of '\'.
const std::string kSjisHyou = "\x95\x5C";
const std::string kSjisSo = "\x83\x5C";

TEST(CharsetTest, SearchesNeverMatchInsideAMultiByteCharacter) {
  const std::string text = "a" + kSjisHyou + "\\b";
  EXPECT_EQ(findFirstOf(CharsetShiftJis, text, "\\"), 3u);
  EXPECT_EQ(findLastOf(CharsetShiftJis, text, "\\"), 3u);
  EXPECT_EQ(findBytes(CharsetShiftJis, text, "\\b"), 3u);
  // Byte-wise the trail byte would match first.
  EXPECT_EQ(text.find('\\'), 2u);
  // A needle that starts with a trail byte is not found inside the character.
  EXPECT_EQ(findBytes(CharsetShiftJis, kSjisSo + "x", "\\x"), std::string::npos);
  EXPECT_EQ(findBytes(CharsetShiftJis, "abc", ""), 0u);
  EXPECT_EQ(findBytes(CharsetShiftJis, "abc", "c", 9), std::string::npos);
  // Multi-byte characters in the set match whole characters only.
  const std::string utf8 = "x\xE3\x81\x82y\xE3\x81\x84";
  EXPECT_EQ(findFirstOf(CharsetUtf8, utf8, "\xE3\x81\x84"), 5u);
  EXPECT_EQ(findFirstOf(CharsetUtf8, utf8, "y", 2), 4u);
  EXPECT_EQ(findLastOf(CharsetUtf8, utf8, "z"), std::string::npos);
}

TEST(CharsetTest, SplitKeepsEmptyFieldsAndWholeCharacters) {
  struct Case {
    int charset;
    std::string text;
    std::string separators;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {CharsetUtf8, "a,b,,c", ",", {"a", "b", "", "c"}},
      {CharsetUtf8, "", ",", {""}},
      {CharsetUtf8, ",", ",", {"", ""}},
      {CharsetUtf8, "a b;c", " ;", {"a", "b", "c"}},
      {CharsetShiftJis, "x\\" + kSjisHyou + "\\y", "\\", {"x", kSjisHyou, "y"}},
      {CharsetShiftJis, kSjisSo + kSjisSo, "\\", {kSjisSo + kSjisSo}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitText(c.charset, c.text, c.separators), c.fields) << c.text;
}

TEST(CharsetTest, CaseChangesSkipTrailBytes) {
  // 0x82 0x61 is a Shift_JIS character whose trail byte is 'a'.
  const std::string sjis = "ab\x82\x61Z";
  EXPECT_EQ(toUpperAscii(CharsetShiftJis, sjis), "AB\x82\x61Z");
  EXPECT_EQ(toLowerAscii(CharsetShiftJis, "AB\x82\x41Z"), "ab\x82\x41z");
  // In UTF-8 the same bytes are two characters, so both letters change.
  EXPECT_EQ(toUpperAscii(CharsetUtf8, "\xC3\xA9" "a"),
            "\xC3\xA9"
            "A");
  EXPECT_EQ(toLowerAscii(CharsetEucJp, "\xA4\xA2X"), "\xA4\xA2x");
}

}  // namespace
}  // namespace velmora
