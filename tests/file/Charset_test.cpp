// Lead-byte rules and character lengths of the three charset codes.
#include "file/Charset.h"

#include <gtest/gtest.h>

#include <cstring>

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
