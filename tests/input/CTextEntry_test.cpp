// The one-line text entry: cleaning of what the input method sends, editing keys over
// multi-byte characters, and keys ignored while a composition is open.
#include "input/CTextEntry.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CTextEntryTest, InvalidUtf8AndControlCharactersAreDropped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // two three-byte characters
      {"a\xFF"
       "b",
       "ab"},
      {"\x80x", "x"},    // stray continuation byte
      {"\xE6\x97", ""},  // truncated at the end
      {"\xE6\x97"
       "A",
       "A"},                     // truncated in the middle
      {"\xC0\xAF", ""},          // overlong slash
      {"\xED\xA0\x80", ""},      // surrogate
      {"\xF4\x90\x80\x80", ""},  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"line\r\nbreak\ttab\x7F", "linebreaktab"},
  };
  for (const auto& c : cases) EXPECT_EQ(CTextEntry::cleanUtf8(c.in), c.out) << c.in;
}

TEST(CTextEntryTest, EditingKeysStepOverWholeCharacters) {
  CTextEntry entry;
  entry.setText(
      "a\xE3\x81\x82\xF0\x9F\x98\x80"
      "b");  // a, three-byte, four-byte, b
  EXPECT_EQ(entry.caret(), entry.text().size());
  EXPECT_TRUE(entry.press(CTextEntry::LEFT));
  EXPECT_TRUE(entry.press(CTextEntry::BACKSPACE));  // the four-byte character goes whole
  EXPECT_EQ(entry.text(),
            "a\xE3\x81\x82"
            "b");
  EXPECT_TRUE(entry.press(CTextEntry::BACKSPACE));  // and the three-byte one
  EXPECT_EQ(entry.text(), "ab");
  EXPECT_EQ(entry.caret(), 1u);
  entry.commit("\xE6\x97\xA5");  // goes in at the caret
  EXPECT_EQ(entry.text(),
            "a\xE6\x97\xA5"
            "b");
  EXPECT_TRUE(entry.press(CTextEntry::HOME));
  EXPECT_FALSE(entry.press(CTextEntry::BACKSPACE));
  EXPECT_FALSE(entry.press(CTextEntry::LEFT));
  EXPECT_TRUE(entry.press(CTextEntry::DELETE));
  EXPECT_EQ(entry.text(),
            "\xE6\x97\xA5"
            "b");
  EXPECT_TRUE(entry.press(CTextEntry::RIGHT));
  EXPECT_EQ(entry.caret(), 3u);
  EXPECT_TRUE(entry.press(CTextEntry::END));
  EXPECT_FALSE(entry.press(CTextEntry::DELETE));
  EXPECT_FALSE(entry.press(CTextEntry::RIGHT));
}

TEST(CTextEntryTest, CompositionOwnsTheKeysUntilItEnds) {
  CTextEntry entry;
  entry.setText("x");
  entry.compose("\xE3\x81\xAB\xE3\x81\xBB", 1);  // two characters, caret after the first
  EXPECT_TRUE(entry.compositionOpen());
  EXPECT_EQ(entry.compositionCaret(), 3u);
  EXPECT_FALSE(entry.press(CTextEntry::BACKSPACE));
  EXPECT_EQ(entry.text(), "x");
  entry.compose("\xE3\x81\xAB", 99);  // caret clamped to the end
  EXPECT_EQ(entry.compositionCaret(), 3u);
  entry.compose("", 0);  // abandoned
  EXPECT_FALSE(entry.compositionOpen());
  EXPECT_EQ(entry.text(), "x");
  entry.compose("\xE3\x81\xAB", 1);
  entry.commit("\xE4\xBA\x8C");  // committed: the composition is gone, the text has it
  EXPECT_FALSE(entry.compositionOpen());
  EXPECT_EQ(entry.text(), "x\xE4\xBA\x8C");
}

}  // namespace
}  // namespace velmora
