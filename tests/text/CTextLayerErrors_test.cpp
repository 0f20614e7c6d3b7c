// Text that does not fit and text that is broken: the result codes with the offset of
// the failing unit, what stays placed, and a log line instead of a crash or a hang.
#include <gtest/gtest.h>

#include "TextLayerFixture.h"

namespace velmora {
namespace {

using testing::TextLayerFixture;
using Lines = std::vector<std::string>;

TEST(CTextLayerErrors, UnitWiderThanTheAreaFailsWithItsOffset) {
  struct Case {
    float width;
    const char* text;
    std::size_t rest;
    Lines placed;
  };
  const Case cases[] = {
      {20, "あ", 0, {"0:"}}, {20, "aあb", 1, {"0: a@0"}}, {0, "a", 0, {"0:"}},
      {-5, "a", 0, {"0:"}},  {40, "abcd", 0, {"0:"}},  // one 48-pixel word
  };
  for (const Case& c : cases) {
    TextLayerFixture f;
    f.layer->property().width = c.width;
    std::size_t rest = 99;
    EXPECT_EQ(f.layer->print(c.text, &rest), CTextLayer::UNIT_TOO_WIDE) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
    EXPECT_EQ(f.dump(), c.placed) << c.text;
  }
}

TEST(CTextLayerErrors, OverflowStopsAtTheUnitBelowTheArea) {
  TextLayerFixture f;
  f.layer->property().width = 48;
  f.layer->property().height = 64;
  std::size_t rest = 0;
  const std::string text = "あいうえおか";
  EXPECT_EQ(f.layer->print(text, &rest), CTextLayer::TEXT_OVERFLOW);
  EXPECT_EQ(text.substr(rest), "おか");
  EXPECT_EQ(f.dump(), (Lines{"0: あ@0 い@24", "32: う@0 え@24", "64:"}));
  EXPECT_EQ(f.layer->characterCount(), 4);

  f.layer->clearPage();
  EXPECT_EQ(f.layer->print(text.substr(rest)), 2);
  EXPECT_EQ(f.dump(), (Lines{"0: お@0 か@24"}));
}

// The blocks carried down with the one that overflowed (an opening bracket) go back
// to their line, so no text of earlier units is lost.
TEST(CTextLayerErrors, OverflowKeepsCarriedBlocks) {
  TextLayerFixture f;
  f.layer->property().width = 72;
  f.layer->property().height = 32;
  std::size_t rest = 0;
  const std::string text = "あい「う";
  EXPECT_EQ(f.layer->print(text, &rest), CTextLayer::TEXT_OVERFLOW);
  EXPECT_EQ(text.substr(rest), "う");
  EXPECT_EQ(f.dump(), (Lines{"0: あ@0 い@24 「@48"}));
}

// Printing the rest page after page always ends: every page takes some of the text.
TEST(CTextLayerErrors, LongTextFillsPageAfterPage) {
  TextLayerFixture f;
  f.layer->property().width = 96;
  f.layer->property().height = 64;
  std::string text;
  for (int i = 0; i < 50; ++i) text += "あいう、「えお」。";
  int pages = 1;
  for (std::size_t rest = 0; f.layer->print(text, &rest) == CTextLayer::TEXT_OVERFLOW && pages < 1000;
       ++pages) {
    ASSERT_GT(rest, 0u);
    text = text.substr(rest);
    f.layer->clearPage();
  }
  EXPECT_GT(pages, 10);
  EXPECT_LT(pages, 1000);
}

// A unit taller than an empty page would overflow on every new page: it is refused as
// not fitting at all, so the caller drops it instead of turning pages for ever.
TEST(CTextLayerErrors, UnitTallerThanAnEmptyPageIsRefused) {
  TextLayerFixture f;
  f.layer->property().height = 20;
  EXPECT_EQ(f.layer->print("あ"), CTextLayer::UNIT_TOO_WIDE);
  f.layer->property().height = 32;
  EXPECT_EQ(f.layer->print("あ"), 1);
}

TEST(CTextLayerErrors, ExtremeSizesLayOutWithoutTrouble) {
  TextLayerFixture f;
  f.layer->property().size = 0;
  EXPECT_EQ(f.layer->print("あい"), 0);                       // nothing to draw, no characters made
  f.layer->property().size = static_cast<std::uint8_t>(999);  // as an 8-bit field stores it
  f.layer->property().width = 300;
  EXPECT_EQ(f.layer->print("あい"), 2);
  EXPECT_EQ(f.dump().size(), 2u);
  f.layer->property().width = 200;
  EXPECT_EQ(f.layer->print("う"), CTextLayer::UNIT_TOO_WIDE);
}

TEST(CTextLayerErrors, InvalidBytesAreSkippedAndReported) {
  struct Case {
    int mode;
    std::string text;
    std::size_t characters;
  };
  const Case cases[] = {
      {2,
       "a\xE3\x81"
       "b",
       2},  // cut-off sequence
      {2,
       "\x80\xBF"
       "a\xFF",
       1},                             // stray trail bytes and a byte UTF-8 never uses
      {2, "\xE3\x81\x82\xF0\x9F", 1},  // あ, then a cut-off four-byte sequence
      {0, "\x82\xA0\x82", 1},          // Shift_JIS あ, then a lead byte at the end
      {0,
       "\x82\x20"
       "a",
       2},  // a lead byte whose trail is a space
  };
  for (const Case& c : cases) {
    TextLayerFixture f;
    f.layer->setCharsetMode(c.mode);
    EXPECT_EQ(f.layer->print(c.text), static_cast<int>(c.characters)) << c.mode;
    ASSERT_EQ(f.logs.size(), 1u) << c.mode;
    EXPECT_EQ(f.logs[0].substr(0, 2), "2:");
  }
}

TEST(CTextLayerErrors, LineBreakInsideARubyBaseStaysOneUnit) {
  TextLayerFixture f;
  ASSERT_GE(f.layer->addUnit("漢\n字", "かん\xE3"), 0);
  EXPECT_EQ(f.dump(), (Lines{"0: 漢@0 字@24"}));
  EXPECT_EQ(f.layer->lines()[0]->blocks()[0]->ruby.size(), 2u);
  EXPECT_EQ(f.logs.size(), 2u);
}

TEST(CTextLayerErrors, MissingFaceIsReportedOnceAndTextGoesOn) {
  TextLayerFixture f;
  f.layer->print("あ");
  f.layer->property().face = "missing";
  EXPECT_EQ(f.layer->print("いう"), 3);
  EXPECT_EQ(f.dump(), (Lines{"0: あ@0 い@24 う@48"}));
  EXPECT_EQ(f.logs.size(), 1u);
}

TEST(CTextLayerErrors, CharacterWithoutGlyphKeepsOnlyTheKerning) {
  TextLayerFixture f;
  f.layer->property().kerning = 2;
  f.layer->print("a#b");
  EXPECT_EQ(f.dump(), (Lines{"0: a@0 #@14 b@16"}));
  EXPECT_FALSE(f.layer->lines()[0]->blocks()[1]->base[0]->sprite());
}

// A long run of characters that may not begin a line pulls characters back one after
// the other; the placement always ends.
TEST(CTextLayerErrors, RunOfHeadProhibitedCharactersEnds) {
  for (bool hung : {true, false}) {
    TextLayerFixture f;
    f.layer->property().width = 48;
    f.layer->property().hung = hung;
    std::string text = "あい";
    for (int i = 0; i < 300; ++i) text += "。";
    EXPECT_NE(f.layer->print(text), CTextLayer::UNIT_TOO_WIDE);
  }
}

}  // namespace
}  // namespace velmora
