// Conversions between the Japanese code pages, UTF-8 and UTF-16, and detection.
#include "file/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

#include "file/Charset.h"

namespace velmora {
namespace {

// "aあ表" in each encoding.
const std::string kUtf8 = "a\xE3\x81\x82\xE8\xA1\xA8";
const std::string kSjis = "a\x82\xA0\x95\x5C";
const std::string kEuc = "a\xA4\xA2\xC9\xBD";
const std::string kJis = "a\x1B$B$\"I=\x1B(B";

TEST(TextEncodingTest, ConvertsBetweenEveryPair) {
  const struct {
    int encoding;
    std::string text;
  } forms[] = {
      {EncodingUtf8, kUtf8}, {EncodingShiftJis, kSjis}, {EncodingEucJp, kEuc}, {EncodingIso2022Jp, kJis}};
  for (const auto& from : forms)
    for (const auto& to : forms)
      EXPECT_EQ(convertEncoding(from.text, from.encoding, to.encoding), to.text)
          << from.encoding << " -> " << to.encoding;
}

TEST(TextEncodingTest, Utf16CodeUnitsIncludingSurrogatePairs) {
  const std::u16string units = {u'a', 0x3042, 0x8868};
  EXPECT_EQ(toUtf16(kSjis, CharsetShiftJis), units);
  EXPECT_EQ(toUtf16(kUtf8, CharsetUtf8), units);
  EXPECT_EQ(fromUtf16(units, CharsetEucJp), kEuc);
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::u16string pair = {0xD83D, 0xDE00};
  EXPECT_EQ(toUtf16(emoji, CharsetUtf8), pair);
  EXPECT_EQ(fromUtf16(pair, CharsetUtf8), emoji);
  // A lone surrogate is dropped, the rest converts.
  EXPECT_EQ(fromUtf16({u'x', 0xDC00, u'y'}, CharsetUtf8), "xy");
}

TEST(TextEncodingTest, UnconvertibleCharactersAreDroppedWhole) {
  // The emoji has no Shift_JIS form; nothing of it may survive as stray bytes.
  EXPECT_EQ(convertEncoding("a\xF0\x9F\x98\x80"
                            "b",
                            EncodingUtf8, EncodingShiftJis),
            "ab");
  // 0x85 0x5C is an unassigned Shift_JIS code: its trail byte must not become '\'.
  EXPECT_EQ(convertEncoding("x\x85\x5Cy", EncodingShiftJis, EncodingUtf8), "xy");
  // A lead byte cut off at the end is dropped.
  EXPECT_EQ(convertEncoding("x\x82", EncodingShiftJis, EncodingUtf8), "x");
  EXPECT_EQ(convertEncoding("same", EncodingUnknown, EncodingUtf8), "same");
}

TEST(TextEncodingTest, DetectsTheJapaneseEncodings) {
  const std::string sentence =
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xA7"
      "\xE3\x81\x99\xE3\x80\x82\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE3\x83\x86\xE3\x82\xB9"
      "\xE3\x83\x88\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82";  // 日本語の文章です。これはテストです。
  std::string text;
  for (int i = 0; i < 8; ++i) text += sentence;
  EXPECT_EQ(detectEncoding(text), EncodingUtf8);
  EXPECT_EQ(detectEncoding(convertEncoding(text, EncodingUtf8, EncodingShiftJis)), EncodingShiftJis);
  EXPECT_EQ(detectEncoding(convertEncoding(text, EncodingUtf8, EncodingEucJp)), EncodingEucJp);
  EXPECT_EQ(detectEncoding(convertEncoding(text, EncodingUtf8, EncodingIso2022Jp)), EncodingIso2022Jp);
  EXPECT_EQ(detectEncoding("[WINDOWS]\nWidth=800\n"), EncodingUtf8);
  EXPECT_EQ(detectEncoding(""), EncodingUnknown);
}

TEST(TextEncodingTest, ScriptNamesOfEncodings) {
  EXPECT_EQ(encodingFromName("sjis"), EncodingShiftJis);
  EXPECT_EQ(encodingFromName("euc"), EncodingEucJp);
  EXPECT_EQ(encodingFromName("jis"), EncodingIso2022Jp);
  EXPECT_EQ(encodingFromName("utf8"), EncodingUtf8);
  EXPECT_EQ(encodingFromName("utf16"), EncodingUnknown);
  EXPECT_EQ(encodingFromName(""), EncodingUnknown);
}

}  // namespace
}  // namespace velmora
