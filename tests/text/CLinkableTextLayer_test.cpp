// Links in text: clicks, the shared hover pulse, disabling and enabling, link ends by
// the next link, by arrangement and by a page clear, ruby characters, the key focus.
#include "text/CLinkableTextLayer.h"

#include <gtest/gtest.h>

#include "LinkTestSupport.h"

namespace velmora {
namespace {

using testing::LinkLayerFixture;

// "aa" at x 0-15 and "bb" at x 32-47 on the first line (ASCII is 8 wide at size 16),
// with plain "x" between them; each link counts its runs.
struct TwoLinks : LinkLayerFixture {
  int first = 0, second = 0;
  TwoLinks() {
    layer->beginLink([this] { ++first; });
    layer->print("aa");
    layer->endLink();
    layer->print("xx");
    layer->beginLink([this] { ++second; });
    layer->print("bb");
    layer->endLink();
  }
};

TEST(LinkableTextLayer, ClickRunsOnceAndDisablesEveryLinkUntilEnabled) {
  TwoLinks f;
  f.frame(4, 8, true);
  EXPECT_EQ(f.first, 1);
  f.frame(4, 8, true);   // disabled: nothing
  f.frame(36, 8, true);  // the other link too
  EXPECT_EQ(f.first, 1);
  EXPECT_EQ(f.second, 0);
  f.frame(36, 8);
  EXPECT_FALSE(f.layer->links()[1]->hovering());

  f.layer->enableLinks();
  f.frame(36, 8, true);
  EXPECT_EQ(f.second, 1);
  EXPECT_EQ(f.first, 1);
}

TEST(LinkableTextLayer, PlainTextAndTheGapBetweenLinksDoNothing) {
  TwoLinks f;
  f.frame(20, 8, true);   // plain "xx"
  f.frame(100, 8, true);  // past the text
  EXPECT_EQ(f.first + f.second, 0);
  EXPECT_FALSE(f.layer->links()[0]->hovering());
}

TEST(LinkableTextLayer, HoverPulsesEveryCharacterOfTheLinkAndFadesBack) {
  TwoLinks f;
  f.frame(4, 8);
  const int tween = f.character(0, 0).hoverTween();
  EXPECT_NE(tween, 0);
  EXPECT_NE(f.character(0, 1).hoverTween(), 0);
  EXPECT_EQ(f.character(1, 0).hoverTween(), 0);
  // Over the link's other character: the same pulse goes on.
  f.frame(12, 8);
  EXPECT_EQ(f.character(0, 0).hoverTween(), tween);
  for (int i = 0; i < 10; ++i) f.frame(12, 8);
  const float lit = f.character(0, 0).highlight()->getAlpha();
  EXPECT_GT(lit, 0.1f);
  EXPECT_LE(lit, 0.5f);
  EXPECT_FLOAT_EQ(f.character(0, 1).highlight()->getAlpha(), lit);
  // Away: the pulse runs back to 0 and ends.
  for (int i = 0; i < 80; ++i) f.frame(200, 150);
  EXPECT_FALSE(f.layer->links()[0]->hovering());
  EXPECT_FLOAT_EQ(f.character(0, 0).highlight()->getAlpha(), 0.0f);
  EXPECT_FALSE(f.tweens.contains(tween));
}

TEST(LinkableTextLayer, ANewLinkClosesTheOpenOneAndArrangeClosesALinkLeftOpen) {
  LinkLayerFixture f;
  f.layer->beginLink({});
  f.layer->print("aa");
  f.layer->beginLink({});
  f.layer->print("b");
  ASSERT_EQ(f.layer->links().size(), 2u);
  EXPECT_EQ(f.layer->links()[0]->characters().size(), 2u);
  EXPECT_EQ(f.layer->links()[1]->characters().size(), 1u);
  // A wait inside the link: the next update arranges and ends it; later text is plain.
  f.frame(300, 300);
  EXPECT_FALSE(f.layer->linkOpen());
  f.layer->print("c");
  EXPECT_EQ(f.layer->links()[1]->characters().size(), 1u);
  const auto& blocks = f.layer->lines().back()->blocks();
  const auto& last = static_cast<CLinkableOneChar&>(*blocks.back()->base.back());
  EXPECT_EQ(last.highlight(), nullptr);
}

TEST(LinkableTextLayer, PageClearReleasesTheLinks) {
  TwoLinks f;
  f.layer->clearPage();
  EXPECT_TRUE(f.layer->links().empty());
  f.layer->enableLinks();
  f.frame(4, 8, true);
  EXPECT_EQ(f.first, 0);
}

TEST(LinkableTextLayer, RubyCharactersJoinTheLinkWithTheirOwnBand) {
  LinkLayerFixture f;
  f.layer->property().rubysize = 8;
  f.layer->property().spacetop = 2;
  int runs = 0;
  f.layer->beginLink([&runs] { ++runs; });
  f.layer->addUnit("ab", "cd");
  f.layer->endLink();
  ASSERT_EQ(f.layer->links()[0]->characters().size(), 4u);
  const CLinkableOneChar& ruby = f.character(0, 3);
  EXPECT_FLOAT_EQ(ruby.highlight()->getHeight(), 10.0f);  // rubysize + spacetop
  EXPECT_FLOAT_EQ(ruby.highlight()->getY(), -2.0f);
  EXPECT_FLOAT_EQ(f.character(0, 0).highlight()->getHeight(), 16.0f);
  f.frame(4, 4, true);  // on the ruby row
  EXPECT_EQ(runs, 1);
}

TEST(LinkableTextLayer, KeyFocusMovesInOrderWrapsAndDecides) {
  TwoLinks f;
  EXPECT_TRUE(f.layer->moveFocus(1));
  EXPECT_EQ(f.layer->focusedLink(), 0);
  f.frame(300, 300);
  EXPECT_TRUE(f.layer->links()[0]->hovering());  // the focus shows the hover look
  f.layer->moveFocus(1);
  f.layer->moveFocus(1);
  EXPECT_EQ(f.layer->focusedLink(), 0);
  f.layer->moveFocus(-1);
  EXPECT_EQ(f.layer->focusedLink(), 1);
  EXPECT_TRUE(f.layer->decideFocus());
  f.frame(300, 300);
  EXPECT_EQ(f.second, 1);
  EXPECT_EQ(f.first, 0);
  // Disabled after the decide: no focus, no decide.
  EXPECT_FALSE(f.layer->moveFocus(1));
  EXPECT_FALSE(f.layer->decideFocus());
}

}  // namespace
}  // namespace velmora
