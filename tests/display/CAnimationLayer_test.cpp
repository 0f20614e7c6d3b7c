// Animation layers under a scripted clock: the frame shown at each time, cycles with
// and without repetition, long pauses, end marks at odd places, and what the tree sees
// (dirty word, sizes, the matrix and alpha a frame is drawn with).
#include "display/CAnimationLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// A frame that records its name (and the matrix and alpha it was drawn with).
class RecordingFrame : public CDisplayObject {
 public:
  RecordingFrame(std::string name, std::vector<std::string>& drawn)
      : m_name(std::move(name)), m_drawn(drawn) {}
  float getWidth() const override { return 8; }
  float getHeight() const override { return 4; }
  float getRight() const override { return getX() + 7; }
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t) override {
    m_drawn.push_back(m_name);
    lastWorld = world;
    lastAlpha = alpha;
  }
  CMatrix2D lastWorld;
  float lastAlpha = -1;

 private:
  std::string m_name;
  std::vector<std::string>& m_drawn;
};

class AnimationTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingFrame> frame(const std::string& name) {
    return std::make_shared<RecordingFrame>(name, drawn);
  }
  // Frames A at 0, B at 100, C at 200; an end mark at 300 unless endMark is false.
  void buildCycle(bool endMark = true) {
    animation.setFirstFrame(frame("A"));
    animation.addFrame(frame("B"), 100);
    animation.addFrame(frame("C"), 200);
    if (endMark) animation.addFrame(nullptr, 300);
  }
  // The frame drawn at base + t ("" when nothing is drawn).
  std::string shownAt(std::uint32_t t) {
    now = base + t;
    drawn.clear();
    animation.drawTree(CMatrix2D(), 1.0f);
    animation.clearConsumedDirty();
    return drawn.empty() ? std::string() : drawn.back();
  }
  void expectTimeline(const std::vector<std::pair<std::uint32_t, std::string>>& timeline) {
    for (const auto& [t, name] : timeline) EXPECT_EQ(shownAt(t), name) << "at " << t << " ms";
  }

  std::uint32_t base = 1000;
  std::uint32_t now = 0;
  std::vector<std::string> drawn;
  CAnimationLayer animation{[this] { return now; }};
};

TEST_F(AnimationTest, EndlessCycleRestartsAtTheEndMark) {
  buildCycle();
  expectTimeline({{0, "A"},
                  {99, "A"},
                  {100, "B"},
                  {199, "B"},
                  {200, "C"},
                  {299, "C"},
                  {300, "A"},
                  {450, "B"},
                  {620, "A"}});
  EXPECT_EQ(animation.getLoopCount(), -1);
}

TEST_F(AnimationTest, LoopCountPlaysTheCycleOnceMoreThenHoldsTheLastFrame) {
  buildCycle();
  animation.setLoopCount(1);
  expectTimeline({{0, "A"}, {299, "C"}, {300, "A"}, {420, "B"}, {500, "C"}, {600, "C"}, {5000, "C"}});
  EXPECT_EQ(animation.getLoopCount(), 0);
}

TEST_F(AnimationTest, WithoutEndMarkTheLastFrameStays) {
  buildCycle(false);
  expectTimeline({{0, "A"}, {150, "B"}, {250, "C"}, {100000, "C"}});
}

TEST_F(AnimationTest, LongPauseResumesAtThePhaseOfTheCycle) {
  buildCycle();
  expectTimeline({{0, "A"}, {10000, "B"}, {10100, "C"}, {10200, "A"}});  // 10000 = 33 * 300 + 100
}

TEST_F(AnimationTest, ClockStartingAtZeroIsNotMistakenForNotStarted) {
  base = 0;
  buildCycle();
  expectTimeline({{0, "A"}, {150, "B"}, {250, "C"}, {310, "A"}});
}

TEST_F(AnimationTest, ClockWrapKeepsTheCycle) {
  base = 0xFFFFFF00u;  // 256 ms before the tick count wraps
  buildCycle();
  expectTimeline({{0, "A"}, {250, "C"}, {300, "A"}, {410, "B"}});
}

TEST_F(AnimationTest, JumpOverManyCyclesStopsAtTheLoopCount) {
  // A 2 ms cycle repeated 5 more times, then a jump of a second: the repetitions are
  // used up in one step and the frame before the end mark stays.
  animation.setFirstFrame(frame("A"));
  animation.addFrame(frame("B"), 1);
  animation.addFrame(nullptr, 2);
  animation.setLoopCount(5);
  expectTimeline({{0, "A"}, {1001, "B"}});
  EXPECT_EQ(animation.getLoopCount(), 0);
  EXPECT_EQ(shownAt(2002), "B");
}

TEST_F(AnimationTest, AddAtAnExistingTimeReplacesThatFrame) {
  buildCycle();
  animation.addFrame(frame("D"), 100);
  expectTimeline({{0, "A"}, {150, "D"}, {250, "C"}});
  EXPECT_EQ(animation.getFrames().size(), 4u);
}

TEST_F(AnimationTest, FramesAfterTheFirstEndMarkAreNeverShown) {
  buildCycle();
  animation.addFrame(frame("X"), 400);
  expectTimeline({{0, "A"}, {250, "C"}, {350, "A"}, {420, "B"}, {520, "C"}, {700, "B"}});
}

TEST_F(AnimationTest, EndMarkAtZeroDrawsNothingAndAnswersEmptySizes) {
  animation.setFirstFrame(frame("A"));
  animation.setX(12);
  animation.setY(34);
  animation.addFrame(frame("B"), 100);
  animation.addFrame(nullptr, 0);
  EXPECT_EQ(shownAt(0), "");
  EXPECT_EQ(animation.getWidth(), 0);
  EXPECT_EQ(animation.getRight(), 12);
  EXPECT_EQ(animation.getBottom(), 34);
  EXPECT_EQ(shownAt(150), "B");  // the walk goes on from the empty entry
}

TEST_F(AnimationTest, EmptyAnimationNeitherDrawsNorFails) {
  EXPECT_EQ(shownAt(0), "");
  EXPECT_EQ(animation.getWidth(), 0);
  animation.advanceAnimation();
}

TEST_F(AnimationTest, DirtyQuestionCatchesUpWithTheClock) {
  buildCycle();
  shownAt(0);
  EXPECT_EQ(animation.getDirty() & DIRTY_CONTENT, 0u);
  now = base + 50;
  EXPECT_EQ(animation.getDirty() & DIRTY_CONTENT, 0u);  // still frame A
  now = base + 120;
  EXPECT_NE(animation.getDirty() & DIRTY_CONTENT, 0u);  // B is due
  EXPECT_EQ(animation.getCurrentTime(), 100u);
  EXPECT_EQ(animation.getWidth(), 8);
}

TEST_F(AnimationTest, CountingStartsAtTheFirstQuestionNotAtCreation) {
  now = 0;
  buildCycle();
  EXPECT_EQ(shownAt(5000), "A");
  EXPECT_EQ(shownAt(5150), "B");
}

TEST_F(AnimationTest, FrameIsDrawnRelativeToTheAnimation) {
  auto a = frame("A");
  a->setX(10);
  a->setAlpha(0.5f);
  animation.setFirstFrame(a);
  animation.setX(5);
  animation.setY(7);
  animation.setAlpha(0.5f);
  shownAt(0);
  EXPECT_EQ(a->lastWorld.apply(0, 0), TPoint<float>(15, 7));
  EXPECT_FLOAT_EQ(a->lastAlpha, 0.25f);
  EXPECT_EQ(animation.getRight(), 17);

  TRect<float> bounds;
  animation.expandBounds(bounds, CMatrix2D(), false);
  EXPECT_EQ(bounds.left, 15);
  EXPECT_EQ(bounds.right, 22);
}

TEST_F(AnimationTest, CloneWithStateSharesFramesAndPhase) {
  buildCycle();
  animation.setLoopCount(2);
  shownAt(0);  // starts the clock
  shownAt(250);
  auto copy = std::dynamic_pointer_cast<CAnimationLayer>(animation.clone(true));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getFrames(), animation.getFrames());
  EXPECT_EQ(copy->getCurrentTime(), 200u);
  EXPECT_EQ(copy->getLoopCount(), 2);
  auto fresh = std::dynamic_pointer_cast<CAnimationLayer>(animation.clone(false));
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->getFrames().empty());
}

}  // namespace
}  // namespace velmora
