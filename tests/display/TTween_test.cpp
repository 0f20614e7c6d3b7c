// Tween timing with a scripted clock: values at known times, delay, loops with the
// lateness carried over, back-and-forth runs, stop and finish, and the completion call.
#include "display/TTween.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/Easing.h"

namespace velmora {
namespace {

// A property that remembers every value written to it.
struct Property {
  std::vector<float> values;
  // Returns -12345 when nothing has been written yet, so a missing write shows up as a number no
  // test expects instead of failing on an empty vector.
  float last() const { return values.empty() ? -12345.f : values.back(); }
  // The returned setter keeps a raw pointer to this Property, so the Property must outlive every
  // tween that holds the setter.
  TTween<float>::Setter setter() {
    return [this](float value) { values.push_back(value); };
  }
};

struct Fixture {
  // Declared before tween so that it is built before the setter is taken and destroyed after the
  // tween is gone.
  Property x;
  int completions = 0;
  TTween<float> tween;
  // Every fixture uses the linear curve unless a test names another, and counts completion calls
  // so tests can check there is exactly one.
  Fixture(double from, double to, int duration, int easing = EASE_LINEAR)
      : tween(x.setter(), from, to, duration) {
    tween.setEasing(easing).setOnComplete([this] { ++completions; });
  }
  // Updates at now and returns the value shown.
  float at(std::uint32_t now, bool expectEnded = false) {
    // update returns true once the tween has ended; the time is printed so a failing step in a
    // long sequence can be told apart.
    EXPECT_EQ(tween.update(now), expectEnded) << "at " << now;
    return x.last();
  }
};

// With EASE_IN_QUAD the value is 600 * t * t: at 250 of 1000 ms t = 0.25, giving 600 * 0.0625 =
// 37.5, and at 750 ms it gives 600 * 0.5625 = 337.5. The update 16 ms past the end clamps to 600.
// Later updates, finish and stop must neither write nor call completion again.
TEST(TTweenTest, NamedCurveShowsItsValuesAtKnownTimesAndEndsOnce) {
  Fixture f(0, 600, 1000, EASE_IN_QUAD);
  EXPECT_FLOAT_EQ(f.at(5000), 0);  // the first update fixes the start
  EXPECT_FLOAT_EQ(f.at(5250), 37.5f);
  EXPECT_FLOAT_EQ(f.at(5500), 150);
  EXPECT_FLOAT_EQ(f.at(5750), 337.5f);
  EXPECT_EQ(f.completions, 0);
  EXPECT_FLOAT_EQ(f.at(6016, true), 600);
  EXPECT_EQ(f.completions, 1);
  const size_t written = f.x.values.size();
  EXPECT_TRUE(f.tween.update(7000));
  f.tween.finish();
  f.tween.stop();
  EXPECT_EQ(f.completions, 1);
  EXPECT_EQ(f.x.values.size(), written);
}

// The first update at 1000 fixes the start, and the 500 ms delay moves the run to 1500..2500. At
// 2000 that gives t = 0.5, which is 300.
TEST(TTweenTest, DelayShowsTheStartValueUntilTheRunBegins) {
  Fixture f(0, 600, 1000);
  f.tween.setDelay(500);
  EXPECT_FLOAT_EQ(f.at(1000), 0);
  EXPECT_FLOAT_EQ(f.at(1250), 0);
  EXPECT_FLOAT_EQ(f.at(1500), 0);
  EXPECT_FLOAT_EQ(f.at(2000), 300);
  EXPECT_FLOAT_EQ(f.at(2500, true), 600);
  EXPECT_EQ(f.completions, 1);
}

// A zero-length run ends on its first update with the end value. With a delay, that first update
// only starts the wait: 400 shows the start value and 500 ends the run. A negative duration
// behaves like zero.
TEST(TTweenTest, EmptyRunJumpsToTheEndAtTheFirstUpdate) {
  Fixture f(10, 90, 0);
  EXPECT_FLOAT_EQ(f.at(400, true), 90);
  EXPECT_EQ(f.completions, 1);
  Fixture delayed(10, 90, 0);
  delayed.tween.setDelay(100);
  EXPECT_FLOAT_EQ(delayed.at(400), 10);
  EXPECT_FLOAT_EQ(delayed.at(500, true), 90);
  Fixture negative(10, 90, -50);
  EXPECT_FLOAT_EQ(negative.at(400, true), 90);
}

// A first update at time 0 must count as a real start time, so the next update is not taken as a
// fresh start.
TEST(TTweenTest, StartingAtEngineTimeZeroDoesNotRestartTheRun) {
  Fixture f(0, 600, 1000);
  EXPECT_FLOAT_EQ(f.at(0), 0);
  EXPECT_FLOAT_EQ(f.at(500), 300);
  EXPECT_FLOAT_EQ(f.at(1000, true), 600);
}

// A loop count of 2 means two extra runs of 100 ms each: 1000..1100, 1100..1200 and 1200..1300. At
// each boundary the next run begins, so the start value is shown rather than the end value.
TEST(TTweenTest, LoopTwoPlaysThreeTimes) {
  Fixture f(0, 100, 100);
  f.tween.setLoopCount(2);
  EXPECT_FLOAT_EQ(f.at(1000), 0);
  EXPECT_FLOAT_EQ(f.at(1050), 50);
  EXPECT_FLOAT_EQ(f.at(1100), 0);  // second run starts
  EXPECT_FLOAT_EQ(f.at(1150), 50);
  EXPECT_FLOAT_EQ(f.at(1200), 0);  // third run starts
  EXPECT_FLOAT_EQ(f.at(1250), 50);
  EXPECT_EQ(f.completions, 0);
  EXPECT_FLOAT_EQ(f.at(1300, true), 100);
  EXPECT_EQ(f.completions, 1);
  EXPECT_FALSE(f.tween.isReversed());
}

// The first run ends at 1100, so an update at 1130 is 30 ms into the second run, and that run's
// start is set to 1100, not 1130. At 1250 the tween is 150 ms late, which is more than one whole
// 100 ms run, so the next run starts at 1250 itself. With a 50 ms loop delay the second run covers
// 1150..1250.
TEST(TTweenTest, LateFrameCarriesItsLatenessIntoTheNextRunUnlessAWholeRunLate) {
  Fixture late(0, 100, 100);
  late.tween.setLoopCount(-1);
  late.at(1000);
  EXPECT_FLOAT_EQ(late.at(1130), 30);
  EXPECT_EQ(late.tween.getStartTime(), 1100u);

  Fixture veryLate(0, 100, 100);
  veryLate.tween.setLoopCount(-1);
  veryLate.at(1000);
  EXPECT_FLOAT_EQ(veryLate.at(1250), 0);  // restarts afresh
  EXPECT_FLOAT_EQ(veryLate.at(1300), 50);

  Fixture paused(0, 100, 100);
  paused.tween.setLoopCount(1).setLoopDelay(50);
  paused.at(1000);
  EXPECT_FLOAT_EQ(paused.at(1100), 0);
  EXPECT_FLOAT_EQ(paused.at(1150), 0);
  EXPECT_FLOAT_EQ(paused.at(1200), 50);
  EXPECT_FLOAT_EQ(paused.at(1250, true), 100);
}

// At 1050 the quadratic curve gives 100 * 0.25 = 25. The single yoyo adds a backward run over
// 1100..1200, which ends at the start value.
TEST(TTweenTest, YoyoOnePlaysForthAndBackAndEndsAtTheStart) {
  Fixture f(0, 100, 100, EASE_IN_QUAD);
  f.tween.setYoyoCount(1);
  f.at(1000);
  EXPECT_FLOAT_EQ(f.at(1050), 25);
  EXPECT_FLOAT_EQ(f.at(1100), 100);
  EXPECT_TRUE(f.tween.isReversed());
  EXPECT_FLOAT_EQ(f.at(1150), 75);  // the same curve, now from 100 to 0
  EXPECT_FLOAT_EQ(f.at(1200, true), 0);
  EXPECT_EQ(f.completions, 1);
}

// The extra loop plays forward over 1100..1200 before the yoyo's backward run over 1200..1300, so
// 1150 is still going forward and 1250 is going backward.
TEST(TTweenTest, LoopsRunBeforeYoyos) {
  Fixture f(0, 100, 100);
  f.tween.setLoopCount(1).setYoyoCount(1);
  f.at(1000);
  EXPECT_FLOAT_EQ(f.at(1150), 50);  // second forward run
  EXPECT_FALSE(f.tween.isReversed());
  EXPECT_FLOAT_EQ(f.at(1250), 50);  // backward run
  EXPECT_TRUE(f.tween.isReversed());
  EXPECT_FLOAT_EQ(f.at(1300, true), 0);
}

// Each case expects the value the tween would have ended on. An odd yoyo count ends at the start
// value of 0. An even or endless yoyo count, or endless loops, end at 100. finish also calls
// completion once on a tween that was never updated, and a second finish does nothing.
TEST(TTweenTest, FinishJumpsToTheValueTheTweenWouldEndAt) {
  struct Case {
    int loops, yoyos;
    std::uint32_t updatedTo;  // 0: never updated
    float end;
  };
  const Case cases[] = {
      {0, 0, 0, 100},    {0, 0, 1050, 100}, {-1, 0, 1350, 100}, {0, 1, 1050, 0}, {0, 1, 1150, 0},
      {0, 2, 1050, 100}, {0, 2, 1150, 100}, {0, -1, 1050, 100}, {2, 1, 1050, 0},
  };
  for (const Case& c : cases) {
    Fixture f(0, 100, 100);
    f.tween.setLoopCount(c.loops).setYoyoCount(c.yoyos);
    // An update time of 0 skips both updates, so finish runs before any start time has been fixed.
    if (c.updatedTo) {
      f.at(1000);
      f.at(c.updatedTo);
    }
    f.tween.finish();
    EXPECT_FLOAT_EQ(f.x.last(), c.end) << c.loops << " " << c.yoyos << " " << c.updatedTo;
    EXPECT_EQ(f.completions, 1);
    EXPECT_TRUE(f.tween.update(5000));
    f.tween.finish();
    EXPECT_EQ(f.completions, 1);
  }
}

// At 1040 the endless loop shows 40. stop freezes it there: the later update reports ended without
// writing, and finish neither writes nor calls completion.
TEST(TTweenTest, StopLeavesThePropertyWhereItIsWithoutCompletion) {
  Fixture f(0, 100, 100);
  f.tween.setLoopCount(-1);
  f.at(1000);
  f.at(1040);
  const size_t written = f.x.values.size();
  f.tween.stop();
  EXPECT_TRUE(f.tween.update(1060));
  f.tween.finish();
  EXPECT_EQ(f.x.values.size(), written);
  EXPECT_FLOAT_EQ(f.x.last(), 40);
  EXPECT_EQ(f.completions, 0);
}

// The completion callback deletes the tween while update is still running, so update must not
// touch the object after it calls completion.
TEST(TTweenTest, CompletionMayDestroyTheTween) {
  Property x;
  auto* tween = new TTween<float>(x.setter(), 0, 1, 10);
  int calls = 0;
  tween->setOnComplete([&] {
    ++calls;
    delete tween;
  });
  // The update at 5 fixes the start, so the 10 ms run ends at 15, and the update at 100 is past
  // that end.
  EXPECT_FALSE(tween->update(5));
  tween->update(100);  // ends and deletes itself; the sanitizer watches this
  EXPECT_EQ(calls, 1);
}

// Going from 0 to -10 over 100 ms, the exact values -2.5 and -9.9 become -2 and -9. Truncation
// toward zero gives these, where rounding down would give -3 and -10. Values of plus or minus
// 1e300 are clamped to the int32 limits instead of overflowing.
TEST(TTweenTest, IntTweenTruncatesTowardZeroAndHoldsRangeEnds) {
  std::vector<int> values;
  TTween<int> down([&](int v) { values.push_back(v); }, 0, -10, 100);
  down.update(0);
  down.update(25);  // -2.5
  down.update(99);  // -9.9
  EXPECT_EQ(values, (std::vector<int>{0, -2, -9}));
  values.clear();
  TTween<int> huge([&](int v) { values.push_back(v); }, -1e300, 1e300, 100);
  huge.update(0);
  huge.update(100);
  EXPECT_EQ(values, (std::vector<int>{INT32_MIN, INT32_MAX}));
}

// start + 500 wraps around to 244, but the unsigned difference from the start is still 500, so the
// value is 300 at the midpoint.
TEST(TTweenTest, RunsAcrossTheWrapOfTheMillisecondClock) {
  Fixture f(0, 600, 1000);
  const std::uint32_t start = 0xFFFFFF00u;  // 256 ms before the wrap
  EXPECT_FLOAT_EQ(f.at(start), 0);
  EXPECT_FLOAT_EQ(f.at(start + 500), 300);
  EXPECT_FLOAT_EQ(f.at(start + 1000, true), 600);

  // Spans too long for the clock's range are shortened, not turned into an instant end.
  Fixture longest(0, 600, INT32_MAX);
  // Even with the longest delay and duration, an update 1000 ms later is still inside the delay.
  // It shows the start value and has no completion.
  longest.tween.setDelay(INT32_MAX);
  EXPECT_FLOAT_EQ(longest.at(start), 0);
  EXPECT_FLOAT_EQ(longest.at(start + 1000), 0);
  EXPECT_EQ(longest.completions, 0);
}

}  // namespace
}  // namespace velmora
