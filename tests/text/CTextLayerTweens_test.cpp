// Text tweens: staggered delays per character, ruby spread over its base, per block,
// shuffled; only new text with continue; finishing; removal tweens of a cleared page.
#include <gtest/gtest.h>

#include <algorithm>

#include "TextLayerFixture.h"
#include "display/Easing.h"

namespace velmora {
namespace {

using testing::TextLayerFixture;
using Info = CTextLayer::CTweenInfo;

// An alpha tween of 100 ms. With direction 0 and diff -1, characters start at alpha 0 and end at
// 1. The test at 486 reuses it with direction 1 to fade from 1 to 0.
Info fadeIn(int delay, bool random = false, bool entire = false) {
  Info info;
  info.param = Info::ALPHA;
  info.entire = entire;
  info.diff = -1;
  info.time = 100;
  info.delay = delay;
  info.randomdelay = random;
  info.direction = 0;
  return info;
}

// Collects base characters in line and block order; ruby is left out.
std::vector<CTextLayer::CharPtr> baseCharacters(const CTextLayer& layer) {
  std::vector<CTextLayer::CharPtr> all;
  for (const auto& line : layer.lines())
    for (const auto& block : line->blocks()) all.insert(all.end(), block->base.begin(), block->base.end());
  return all;
}

// The time each character's alpha starts to rise, found by stepping the clock.
std::vector<int> startTimes(TextLayerFixture& f, const std::vector<CTextLayer::CharPtr>& characters) {
  std::vector<int> starts(characters.size(), -1);
  for (int now = 0; now <= 1000; ++now) {
    f.tweens.update(static_cast<std::uint32_t>(now));
    for (std::size_t i = 0; i < characters.size(); ++i)
      if (starts[i] < 0 && characters[i]->getAlpha() > 0) starts[i] = now;
  }
  return starts;
}

TEST(CTextLayerTweens, CharactersStartOneDelayApart) {
  TextLayerFixture f;
  // Sets the clock origin before the tweens are applied, so delays count from 0.
  f.tweens.update(0);
  f.layer->print("あいう");
  f.layer->applyTweens({fadeIn(10)}, false);
  const auto characters = baseCharacters(*f.layer);
  for (const auto& c : characters) EXPECT_EQ(c->getAlpha(), 0) << "appearing tweens show their start at once";
  // The delays are 0, 10 and 20; alpha first rises one millisecond after each start.
  EXPECT_EQ(startTimes(f, characters), (std::vector<int>{1, 11, 21}));
  for (const auto& c : characters) EXPECT_EQ(c->getAlpha(), 1);
  EXPECT_TRUE(f.layer->tweensDone());
}

TEST(CTextLayerTweens, RubyIsSpreadOverItsBaseSteps) {
  TextLayerFixture f;
  f.tweens.update(0);
  f.layer->print("あ");
  f.layer->addUnit("漢字", "かんじ");
  f.layer->applyTweens({fadeIn(30)}, false);
  const auto& ruby = f.layer->lines()[0]->blocks()[1]->ruby;
  // Base steps 0, 1, 2; the ruby of the block whose base starts at step 1 gets the steps
  // 1, 1 + 2/3, 1 + 4/3: delays 30, 50, 70 after the first update (at 0), and the alpha
  // rises from the millisecond after.
  EXPECT_EQ(startTimes(f, {ruby.begin(), ruby.end()}), (std::vector<int>{31, 51, 71}));
}

// A block's step is the number of base characters before it: 0, 1 (あ) and 3 (あ漢字). Delays of 0, 10
// and 30 show as 1, 11 and 31.
TEST(CTextLayerTweens, EntireTweensStepByBaseCharactersBefore) {
  TextLayerFixture f;
  f.tweens.update(0);
  f.layer->print("あ");
  f.layer->addUnit("漢字", "かんじ");
  f.layer->print("い");
  f.layer->applyTweens({fadeIn(10, false, true)}, false);
  const auto& blocks = f.layer->lines()[0]->blocks();
  std::vector<int> starts(3, -1);
  for (int now = 0; now <= 200; ++now) {
    f.tweens.update(static_cast<std::uint32_t>(now));
    for (std::size_t i = 0; i < 3; ++i)
      if (starts[i] < 0 && blocks[i]->getAlpha() > 0) starts[i] = now;
  }
  EXPECT_EQ(starts, (std::vector<int>{1, 11, 31}));
  // The tween changes the block's alpha; 漢 itself stays at 1.
  EXPECT_EQ(blocks[1]->base[0]->getAlpha(), 1) << "characters of an entire tween keep their own alpha";
}

TEST(CTextLayerTweens, RandomDelaysShuffleTheSameSteps) {
  TextLayerFixture f;
  f.tweens.update(0);
  f.layer->print("あいうえおかきくけこ");
  f.layer->applyTweens({fadeIn(10, true)}, false);
  std::vector<int> starts = startTimes(f, baseCharacters(*f.layer));
  // Shuffled delays must not come out in print order.
  EXPECT_FALSE(std::is_sorted(starts.begin(), starts.end()));
  std::sort(starts.begin(), starts.end());
  // Sorted, the starts are exactly the unshuffled steps 0 to 9, times 10.
  EXPECT_EQ(starts, (std::vector<int>{1, 11, 21, 31, 41, 51, 61, 71, 81, 91}));
}

TEST(CTextLayerTweens, ContinueTweensOnlyNewText) {
  TextLayerFixture f;
  f.tweens.update(0);
  f.layer->print("あい");
  // With continue, only text printed since the last apply is tweened; finishTweens then puts あい at
  // alpha 1.
  f.layer->applyTweens({fadeIn(0)}, true);
  f.layer->finishTweens();
  f.layer->print("う");
  f.layer->applyTweens({fadeIn(0)}, true);
  const auto characters = baseCharacters(*f.layer);
  EXPECT_EQ(characters[0]->getAlpha(), 1);
  EXPECT_EQ(characters[1]->getAlpha(), 1);
  EXPECT_EQ(characters[2]->getAlpha(), 0);
  EXPECT_FALSE(f.layer->tweensDone());
  f.layer->applyTweens({fadeIn(0)}, false);
  EXPECT_EQ(characters[0]->getAlpha(), 0) << "without continue every character tweens again";
}

TEST(CTextLayerTweens, FinishJumpsToTheEndAndEasingIsUsed) {
  TextLayerFixture f;
  f.tweens.update(0);
  f.layer->print("あ");
  Info move;
  move.param = Info::LEFT;
  move.diff = 50;
  move.time = 100;
  move.ease = EASE_IN_QUAD;
  move.direction = 1;
  f.layer->applyTweens({move}, false);
  const auto character = baseCharacters(*f.layer)[0];
  f.tweens.update(1);   // the run starts
  // An ease-in quad at half time gives 0.5² = 0.25 of the 50 move, which is 12.5.
  f.tweens.update(51);  // half way: a quadratic ease-in is a quarter of the way
  EXPECT_NEAR(character->getX(), 12.5f, 1e-3);
  f.layer->finishTweens();
  EXPECT_EQ(character->getX(), 50);
  EXPECT_TRUE(f.layer->tweensDone());
}

TEST(CTextLayerTweens, UnknownParamAndEmptyCellsStartNothing) {
  TextLayerFixture f;
  // '#' has no glyph in the fake source, so a, the empty cell and b leave two characters to tween.
  f.layer->print("a#b");
  Info unknown = fadeIn(0);
  unknown.param = Info::UNKNOWN;
  f.layer->applyTweens({unknown}, false);
  // An UNKNOWN param starts no tween at all.
  EXPECT_EQ(f.tweens.size(), 0u);
  f.layer->applyTweens({fadeIn(0)}, false);
  EXPECT_EQ(f.tweens.size(), 2u);
}

TEST(CTextLayerTweens, ClearedPageLeavesThroughItsRemovalTweens) {
  TextLayerFixture f;
  f.tweens.update(0);
  f.layer->print("あい");
  f.layer->applyTweens({fadeIn(20)}, false);
  Info fadeOut = fadeIn(0);
  fadeOut.direction = 1;
  // clearPage finishes the running appear tweens, moves the old line to leavingLines and leaves
  // one empty line with no characters.
  f.layer->clearPage({fadeOut});
  EXPECT_TRUE(f.layer->tweensDone()) << "the tweens of the old text were finished";
  ASSERT_EQ(f.layer->leavingLines().size(), 1u);
  const auto leaving = f.layer->leavingLines()[0]->blocks()[0]->base[0];
  EXPECT_EQ(leaving->getAlpha(), 1);
  EXPECT_EQ(f.layer->lines().size(), 1u);
  EXPECT_EQ(f.layer->characterCount(), 0);
  EXPECT_FALSE(f.layer->leavingTweensDone());

  f.tweens.update(1);
  f.tweens.update(51);
  // Direction 1 fades from 1 to 0; 50 of the 100 ms is half way.
  EXPECT_NEAR(leaving->getAlpha(), 0.5f, 1e-3);
  f.tweens.update(101);
  EXPECT_TRUE(f.layer->leavingTweensDone());
  // Leaving lines whose tweens are done are dropped on the next tree update.
  f.layer->updateTree(CMatrix2D(), 1);
  EXPECT_TRUE(f.layer->leavingLines().empty());
}

TEST(CTextLayerTweens, ClearWithoutTweensDropsTheLinesAndKeepsAnOpenIndent) {
  TextLayerFixture f;
  f.layer->setIndent({{"「", "」"}}, 0, false);
  f.layer->print("「あ");
  // Without tweens the lines go at once, but the 「 indent stays open, so い starts at 24.
  f.layer->clearPage();
  EXPECT_TRUE(f.layer->leavingLines().empty());
  f.layer->print("い");
  EXPECT_EQ(f.dump(), (std::vector<std::string>{"0: い@24"}));
}

}  // namespace
}  // namespace velmora
