// Layout tables: text and area width in, every line with its characters' positions out.
// Multi-byte characters of the fake font are 24 wide, ASCII 12; lines are 32 high (the
// 8-pixel ruby row is reserved even without ruby).
#include <gtest/gtest.h>

#include <functional>

#include "TextLayerFixture.h"

namespace velmora {
namespace {

using testing::TextLayerFixture;
using Lines = std::vector<std::string>;

// One row of the layout table. The name becomes the test's name, width is set on the layer before
// setUp runs, and each piece is printed in order. Expected rows read "y: char@x" per line, so "32:
// え@0" is a second line starting at x 0.
struct LayoutCase {
  const char* name;
  float width;
  // Runs after the width is set and before any piece is printed, so property changes and prohibit,
  // word-part or indent sets apply to the whole text.
  std::function<void(CTextLayer&)> setUp;
  std::vector<std::string> pieces;  // each printed in turn; "\n" breaks the line
  Lines expected;
};

// No-op setUp for rows that only need the default properties.
void none(CTextLayer&) {}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// Each row sets the width, applies its setUp, prints every piece and compares the dumped lines;
// any log output from layout also fails the row.
TEST_P(LayoutTable, LinesAndPositions) {
  const LayoutCase& c = GetParam();
  TextLayerFixture f;
  f.layer->property().width = c.width;
  c.setUp(*f.layer);
  // ASSERT stops at the first piece whose print returns a negative value, and names that piece.
  for (const std::string& piece : c.pieces) ASSERT_GE(f.layer->print(piece), 0) << piece;
  EXPECT_EQ(f.dump(), c.expected);
  EXPECT_TRUE(f.logs.empty());
}

const LayoutCase kCases[] = {
    {"WrapsWhenFull", 72, none, {"あいうえお"}, {"0: あ@0 い@24 う@48", "32: え@0 お@24"}},
    {"FullStopHangsPastTheEdge", 72, none, {"あいう。え"}, {"0: あ@0 い@24 う@48 。@72", "32: え@0"}},
    {"WithoutHangingTheLastCharacterComesDown",
     72,
     [](CTextLayer& l) { l.property().hung = false; },
     {"あいう。え"},
     {"0: あ@0 い@24", "32: う@0 。@24 え@48"}},
    {"OnlyOneCharacterHangs", 72, none, {"あいう。。"}, {"0: あ@0 い@24", "32: う@0 。@24 。@48"}},
    {"OpeningBracketGoesDownWithTheNextCharacter",
     72,
     none,
     {"あい「う"},
     {"0: あ@0 い@24", "32: 「@0 う@24"}},
    {"BracketAloneOnAFullLineStays", 48, none, {"「「う"}, {"0: 「@0", "32: 「@0 う@24"}},
    {"ExplicitBreakLetsACommaStartTheLine", 72, none, {"あ", "\n", "、い"}, {"0: あ@0", "32: 、@0 い@24"}},
    {"CustomHeadSetReplacesDefault",
     72,
     [](CTextLayer& l) { l.setProhibit({"う"}, {}); },
     {"あいう。あいう"},
     {"0: あ@0 い@24 う@48", "32: 。@0 あ@24 い@48 う@72", "64:"}},
    {"EnglishWordsStayWhole",
     100,
     none,
     {"Hello, world"},
     {"0: H@0 e@12 l@24 l@36 o@48 ,@60  @72", "32: w@0 o@12 r@24 l@36 d@48"}},
    {"WordPartsMakeTheirOwnUnits",
     48,
     [](CTextLayer& l) {
       // Only "abab" (4 × 12 = 48) stays together, apart from "x". 12 + 48 exceeds 48, so the run
       // moves down whole and fills the second line exactly.
       l.setWordParts({"a", "b"});
     },
     {"xabab"},
     {"0: x@0", "32: a@0 b@12 a@24 b@36"}},
    {"MixedHalfAndFullWidth", 200, none, {"abあcい"}, {"0: a@0 b@12 あ@24 c@48 い@60"}},
    {"IndentAfterOpeningBracket",
     96,
     [](CTextLayer& l) {
       // After 「 ends at 48, each following line starts at 48 (え@48, か@48) until 」 closes it; き,
       // on the next line, is back at 0.
       l.setIndent({{"「", "」"}}, 0, false);
     },
     {"あ「いうえおか」きく"},
     {"0: あ@0 「@24 い@48 う@72", "32: え@48 お@72", "64: か@48 」@72", "96: き@0 く@24"}},
    {"IndentOutOfRangeIsIgnored",
     96,
     [](CTextLayer& l) {
       // With 30 as the second argument no indent is applied: the line after 「 starts at 0.
       l.setIndent({{"「", "」"}}, 30, false);
     },
     {"あい「うえおか"},
     {"0: あ@0 い@24 「@48 う@72", "32: え@0 お@24 か@48"}},
    {"IndentKeptAcrossExplicitBreak",
     200,
     [](CTextLayer& l) {
       l.setIndent({{"「", "」"}}, 0, false);
     },
     {"「あ", "\n", "い」", "\n", "う"},
     {"0: 「@0 あ@24", "32: い@24 」@48", "64: う@0"}},
    {"AlignCenter",
     96,
     [](CTextLayer& l) { l.property().align = CFontProperty::ALIGN_CENTER; },
     {"あい"},
     {"0: あ@24 い@48"}},
    {"AlignRight",
     96,
     [](CTextLayer& l) { l.property().align = CFontProperty::ALIGN_RIGHT; },
     {"あい"},
     {"0: あ@48 い@72"}},
    {"AlignEqualize",
     96,
     [](CTextLayer& l) { l.property().align = CFontProperty::ALIGN_EQUALIZE; },
     {"あいう"},
     {"0: あ@0 い@36 う@72"}},
    {"EqualizeSingleBlockIsLeft",
     96,
     [](CTextLayer& l) { l.property().align = CFontProperty::ALIGN_EQUALIZE; },
     {"あ"},
     {"0: あ@0"}},
    {"EqualizeLeavesHungLineUnstretched",
     72,
     [](CTextLayer& l) { l.property().align = CFontProperty::ALIGN_EQUALIZE; },
     {"あいう。"},
     {"0: あ@0 い@24 う@48 。@72", "32:"}},
    {"KerningWidensEveryAdvance",
     200,
     [](CTextLayer& l) { l.property().kerning = 4; },
     {"あいa"},
     {"0: あ@0 い@28 a@56"}},
    {"BlankLinesKeepTheirHeight", 200, none, {"あ", "\n", "\n", "い"}, {"0: あ@0", "32:", "64: い@0"}},
};

// The lambda turns each row's name into the test name, so names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CTextLayer, LayoutTable, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Positions inside blocks: ruby spread over a longer base and the base spread under
// longer ruby, with equal gaps at both ends.
TEST(CTextLayerRuby, ShorterRowIsSpreadOverTheLonger) {
  struct Case {
    const char* base;
    const char* ruby;
    std::uint8_t size;
    float blockWidth;
    std::vector<float> baseX, rubyX;
  };
  const float third = 8.0f / 3;
  // Ruby characters are 8 wide. 漢字 (48) under かん (16) leaves 32 for three equal gaps: かん sits at
  // 32/3 and 2·32/3 + 8. ab at size 16 is 16 wide under かんじ (24), which leaves 8 for three gaps of
  // `third`. With no ruby, the block is just its base.
  const Case cases[] = {
      {"漢", "かんじ", 24, 24, {0}, {0, 8, 16}},
      {"漢字", "かん", 24, 48, {0, 24}, {32.0f / 3, 32.0f / 3 * 2 + 8}},
      {"ab", "かんじ", 16, 24, {third, third * 2 + 8}, {0, 8, 16}},
      {"漢", "", 24, 24, {0}, {}},
  };
  for (const Case& c : cases) {
    TextLayerFixture f;
    f.layer->property().size = c.size;
    // addUnit returns a negative value on failure; the ASSERT stops the loop before reading a
    // block that was never added.
    ASSERT_GE(f.layer->addUnit(c.base, c.ruby), 0);
    f.layer->arrange();
    // The unit is the only thing printed, so it is the first block of the last line.
    const auto& block = f.layer->lines().back()->blocks().at(0);
    EXPECT_FLOAT_EQ(block->width, c.blockWidth) << c.base;
    ASSERT_EQ(block->base.size(), c.baseX.size());
    ASSERT_EQ(block->ruby.size(), c.rubyX.size());
    for (std::size_t i = 0; i < c.baseX.size(); ++i) {
      EXPECT_NEAR(block->base[i]->getX(), c.baseX[i], 1e-4) << c.base << " base " << i;
      // The base row always starts below the 8-pixel ruby row, even in the case with empty ruby.
      EXPECT_FLOAT_EQ(block->base[i]->getY(), 8);
    }
    for (std::size_t i = 0; i < c.rubyX.size(); ++i) {
      EXPECT_NEAR(block->ruby[i]->getX(), c.rubyX[i], 1e-4) << c.base << " ruby " << i;
      EXPECT_FLOAT_EQ(block->ruby[i]->getY(), 0);
    }
  }
}

// あい take 48 of 72 and 漢字 needs 48 more, so the unit is moved down whole instead of being split
// across the edge.
TEST(CTextLayerRuby, UnitWithRubyMovesToTheNextLineWhole) {
  TextLayerFixture f;
  f.layer->property().width = 72;
  f.layer->print("あい");
  ASSERT_GE(f.layer->addUnit("漢字", "かんじ"), 0);
  EXPECT_EQ(f.dump(), (Lines{"0: あ@0 い@24", "32: 漢@0 字@24"}));
}

TEST(CTextLayerRuby, RubyKerningAndSpacingPlaceTheRows) {
  TextLayerFixture f;
  CFontProperty& p = f.layer->property();
  p.rubykerning = 2;
  p.spacetop = 3;
  p.spacemiddle = 4;
  p.spacebottom = 5;
  ASSERT_GE(f.layer->addUnit("漢", "かん"), 0);
  f.layer->arrange();
  const auto& block = f.layer->lines().back()->blocks().at(0);
  // Ruby 8 + 2 + 8 (the last kerning does not count) = 18 under a 24 base: gap 2.
  EXPECT_FLOAT_EQ(block->ruby[0]->getX(), 2);
  // Spare 24 - 18 = 6 gives three gaps of 2, so the second ruby is at 2 + 8 + 2 (kerning) + 2
  // (gap) = 14.
  EXPECT_FLOAT_EQ(block->ruby[1]->getX(), 14);
  // The ruby row begins after spacetop.
  EXPECT_FLOAT_EQ(block->ruby[0]->getY(), 3);
  EXPECT_FLOAT_EQ(block->base[0]->getY(), 8 + 3 + 4);
  // Ruby row 8, spacetop 3, spacemiddle 4, base 24 and spacebottom 5 give 44.
  EXPECT_FLOAT_EQ(block->height, 8 + 3 + 4 + 24 + 5);
}

// Line height with shadow and outline, and where the base row sits in it.
TEST(CTextLayerMetrics, RowHeightAndBaseOffsetFollowTheStyle) {
  struct Case {
    std::uint32_t style;
    float height;
    float baseY;
  };
  // Consistent with cells growing 1 for shadow and 2 for outline, in both rows. With shadow that
  // is 9 + 25 = 34, with the base at 9; with both it is 11 + 27 = 38, with the base at 11.
  const Case cases[] = {{0, 32, 8},
                        {CFontProperty::STYLE_SHADOW, 34, 9},
                        {CFontProperty::STYLE_OUTLINE, 36, 10},
                        {CFontProperty::STYLE_SHADOW | CFontProperty::STYLE_OUTLINE, 38, 11}};
  for (const Case& c : cases) {
    TextLayerFixture f;
    f.layer->property().style = c.style;
    f.layer->print("あ");
    f.layer->newLine(false);
    f.layer->print("い");
    f.layer->arrange();
    EXPECT_FLOAT_EQ(f.layer->lines()[0]->height(), c.height) << c.style;
    EXPECT_FLOAT_EQ(f.layer->lines()[1]->getY(), c.height) << c.style;
    EXPECT_FLOAT_EQ(f.layer->lines()[0]->blocks()[0]->base[0]->getY(), c.baseY) << c.style;
    // The text height is the two line heights added together.
    EXPECT_FLOAT_EQ(f.layer->getTextHeight(), 2 * c.height) << c.style;
  }
}

TEST(CTextLayerMetrics, SmallerTextStandsOnTheBaseLine) {
  TextLayerFixture f;
  f.layer->print("あ");
  // The size change applies only to text printed after it, so あ stays 24 and い is 12.
  f.layer->property().size = 12;
  f.layer->print("い");
  f.layer->arrange();
  const auto& blocks = f.layer->lines()[0]->blocks();
  EXPECT_FLOAT_EQ(f.layer->lines()[0]->height(), 32);
  EXPECT_FLOAT_EQ(blocks[0]->getY(), 0);
  EXPECT_FLOAT_EQ(blocks[1]->getY(), 12);  // 32 - (8 + 12)
  // The width is 24 + 12 = 36.
  EXPECT_FLOAT_EQ(f.layer->getTextWidth(), 36);
}

// World positions of cell centres in vertical writing: columns run down from the text
// origin and are laid out from right to left; ruby stands to the right of its base.
TEST(CTextLayerVertical, LinesBecomeColumnsFromRightToLeft) {
  TextLayerFixture f;
  CFontProperty& p = f.layer->property();
  // In vertical writing, width is the column length (48): あい fill column 0, and う and the 漢 unit
  // go to column 1.
  p.vertical = true;
  p.left = 200;
  p.top = 10;
  p.width = 48;
  f.layer->print("あいう");
  ASSERT_GE(f.layer->addUnit("漢", "かんじ"), 0);
  // World matrices are read below, so the tree is updated first.
  f.layer->updateTree(CMatrix2D(), 1);
  // Maps the middle of a character's own cell into world coordinates.
  auto centre = [](const CTextLayer::CharPtr& c) {
    return c->getWorldMatrix().apply(c->cellWidth() / 2, c->cellHeight() / 2);
  };
  const auto& lines = f.layer->lines();
  ASSERT_EQ(lines.size(), 2u);
  const TPoint<float> a = centre(lines[0]->blocks()[0]->base[0]);
  const TPoint<float> i = centre(lines[0]->blocks()[1]->base[0]);
  const TPoint<float> u = centre(lines[1]->blocks()[0]->base[0]);
  const TPoint<float> kan = centre(lines[1]->blocks()[1]->base[0]);
  const TPoint<float> ka = centre(lines[1]->blocks()[1]->ruby[0]);
  // Column 0 spans x 168 to 200; its ruby part is the rightmost 8 (192 to 200), so the 24-wide
  // base centre is at 180.
  EXPECT_NEAR(a.x, 200 - 20, 1e-3);
  EXPECT_NEAR(a.y, 10 + 12, 1e-3);
  EXPECT_NEAR(i.x, 180, 1e-3);
  EXPECT_NEAR(i.y, 10 + 36, 1e-3);
  EXPECT_NEAR(u.x, 200 - 32 - 20, 1e-3);
  EXPECT_NEAR(u.y, 10 + 12, 1e-3);
  EXPECT_NEAR(kan.y, 10 + 36, 1e-3);
  EXPECT_NEAR(ka.x, 200 - 32 - 4, 1e-3);  // ruby row 0-8 of the second line
  // The first ruby character spans y 24 to 32 beside 漢's 24-high cell, so its centre is 28 below
  // the top.
  EXPECT_NEAR(ka.y, 10 + 24 + 4, 1e-3);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

using testing::TextLayerFixture;

// A glyph with a fixed width of 10, so placement can be checked against the room left on a line.
class SizedGlyph : public CDisplayObject {
 public:
  float getWidth() const override { return 10; }
};

// Where the click-wait glyph goes: at the end of the text when there is room (with
// hanging, any line not already past the edge has room), else at the start of the
// next line; a new glyph replaces the old one.
TEST(CTextLayerGlyph, FollowsTheEndOfTheText) {
  struct Case {
    const char* text;
    bool hung;
    float x, y;
  };
  // At 72 wide: after あい, 24 is left, so the glyph fits at 48. After あいう without hanging, nothing
  // is left, so it goes to (0, 32). With hanging it may sit at 72. After a hung 。 the line is
  // already past the edge, so it goes to (0, 32).
  const Case cases[] = {
      {"", true, 0, 0},        {"あい", false, 48, 0},    {"あいう", false, 0, 32},
      {"あいう", true, 72, 0}, {"あいう。", true, 0, 32},
  };
  for (const Case& c : cases) {
    TextLayerFixture f;
    f.layer->property().width = 72;
    f.layer->property().hung = c.hung;
    f.layer->print(c.text);
    auto old = std::make_shared<SizedGlyph>();
    // The first glyph is attached only to be replaced by the second.
    f.layer->attachGlyph(old);
    auto glyph = std::make_shared<SizedGlyph>();
    f.layer->attachGlyph(glyph);
    f.layer->updateTree(CMatrix2D(), 1);
    int holders = 0;
    for (const auto& line : f.layer->lines())
      for (const auto& block : line->blocks())
        holders += block->glyph() == old ? 100 : block->glyph() ? 1 : 0;
    EXPECT_EQ(holders, 1) << c.text;
    const TPoint<float> at = glyph->getWorldMatrix().apply(0, 0);
    EXPECT_FLOAT_EQ(at.x, c.x) << c.text;
    EXPECT_FLOAT_EQ(at.y, c.y) << c.text;
  }
}

// Whole-text rotation turns every block about the common pivot, which anchorcenter puts
// at the middle of the text (left alignment: of the widest line).
TEST(CTextLayerEntire, BlocksTurnAboutTheCentreOfTheText) {
  TextLayerFixture f;
  // A half turn makes any offset from the pivot easy to read off.
  f.layer->property().entirerotate = 180;
  f.layer->print("あい");
  f.layer->updateTree(CMatrix2D(), 1);
  // 24 is half the 48-wide line, and 16 is half the 32-high line.
  EXPECT_FLOAT_EQ(f.layer->property().entireanchorx, 24);
  EXPECT_FLOAT_EQ(f.layer->property().entireanchory, 16);
  const auto& a = f.layer->lines()[0]->blocks()[0]->base[0];
  // (12, 12) is the middle of あ's own cell; in the text that point is (12, 20), because the base
  // row starts at y 8.
  const TPoint<float> centre = a->getWorldMatrix().apply(12, 12);
  EXPECT_NEAR(centre.x, 36, 1e-3);  // (12, 20) turned half round (24, 16)
  EXPECT_NEAR(centre.y, 12, 1e-3);

  f.layer->property().align = CFontProperty::ALIGN_RIGHT;
  // Marks the layout stale so that arrange lays the text out again with the new alignment.
  f.layer->markUnarranged();
  f.layer->arrange();
  // Right-aligned, the line spans 592 to 640, so its middle is at 616.
  EXPECT_FLOAT_EQ(f.layer->property().entireanchorx, 640 - 24);
}

}  // namespace
}  // namespace velmora
