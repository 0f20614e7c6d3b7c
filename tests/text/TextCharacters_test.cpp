// Character stepping and unit splitting in the three charset modes.
#include "text/TextCharacters.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Cuts text into the units textUnitLength reports, one after another from the start, so the pieces
// always join back to the whole text.
std::vector<std::string> units(int mode, const std::string& text, const TTextCharacterSet& parts = {},
                               std::size_t maxBytes = 1023) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = textUnitLength(mode, text, at, parts, maxBytes);
    out.push_back(text.substr(at, length));
    at += length;
  }
  return out;
}

TEST(TextCharacters, UnitsOfText) {
  using U = std::vector<std::string>;
  // In mode 2 a run of letters is one unit, while punctuation and spaces are units of their own.
  EXPECT_EQ(units(2, "Hello, world"), (U{"Hello", ",", " ", "world"}));
  // Kana stay one character per unit, whereas "ab" is a run and the digit stands alone.
  EXPECT_EQ(units(2, "あいab1"), (U{"あ", "い", "ab", "1"}));
  // Characters named in parts join their neighbours into one unit; "x" and "z" are not named and
  // stay apart.
  EXPECT_EQ(units(2, "xあいyz", {"あ", "い", "y"}), (U{"x", "あいy", "z"}));
  EXPECT_EQ(units(0,
                  "\x82\xA0\x82\xA2"
                  "ab"),
            (U{"\x82\xA0", "\x82\xA2", "ab"}));
  // maxBytes caps a run: 7 letters with a cap of 3 give 3 + 3 + 1.
  EXPECT_EQ(units(2, "abcdefg", {}, 3), (U{"abc", "def", "g"}));
  // Two 3-byte characters would make 6 bytes, over the cap of 4, so the run is split at the
  // character boundary.
  EXPECT_EQ(units(2, "ああ", {"あ"}, 4), (U{"あ", "あ"})) << "a run never splits a character";
}

TEST(TextCharacters, ValidityAndLength) {
  struct Case {
    int mode;
    std::string text;
    std::size_t length;
    bool valid;
  };
  // Every invalid case has length 1, so stepping over a bad byte always moves on by one byte and
  // never swallows the bytes after it.
  const Case cases[] = {
      {2, "a", 1, true},
      {2, "\xC3\xA9", 2, true},
      {2, "\xE3\x81\x82", 3, true},
      {2, "\xF0\x9F\x98\x80", 4, true},
      {2, "\xE3\x81", 1, false},
      {2, "\xC0\x80", 1, false},
      {2, "\x80", 1, false},
      {2,
       "\xE3"
       "ab",
       1, false},
      {0, "\x82\xA0", 2, true},
      {0, "\xB1", 1, true},
      {0, "\x82\x0A", 1, false},
      {0, "\x9F", 1, false},
      {1, "\xA4\xA2", 2, true},
      {1,
       "\xA4"
       "a",
       1, false},
  };
  for (const Case& c : cases) {
    const TTextCharacter character = textCharacterAt(c.mode, c.text, 0);
    EXPECT_EQ(character.length, c.length) << c.mode << " " << c.text;
    EXPECT_EQ(character.valid, c.valid) << c.mode << " " << c.text;
  }
}

TEST(TextCharacters, CodesGivenToFonts) {
  EXPECT_EQ(textCharacterCode(2, "A", 1), 0x41u);
  EXPECT_EQ(textCharacterCode(2, "\xE3\x81\x82", 3), 0x3042u);
  EXPECT_EQ(textCharacterCode(2, "\xC3\xA9", 2), 0xE9u);
  EXPECT_EQ(textCharacterCode(2, "\xF0\x9F\x98\x80", 4), 0xD83Du) << "the first UTF-16 code unit";
  EXPECT_EQ(textCharacterCode(0, "\x82\xA0", 2), 0x82A0u);
  EXPECT_EQ(textCharacterCode(0, "\xB1", 1), 0xB1u);
  // The blank code follows the mode: mode 2 gives the Unicode ideographic space.
  EXPECT_EQ(fullWidthBlankCode(0), 0x8140u);
  EXPECT_EQ(fullWidthBlankCode(2), 0x3000u);
}

}  // namespace
}  // namespace velmora
