// Frame pacing against a scripted clock: sleeps, carries, late frames and stalls.
#include "shell/CFps.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

struct FakeClock {
  std::uint32_t time = 5000;
  std::vector<std::uint32_t> sleeps;
  CFps::Clock clock() {
    return CFps::Clock{[this] { return time; }, [this](std::uint32_t ms) {
                         sleeps.push_back(ms);
                         time += ms;
                       }};
  }
};

TEST(CFpsTest, EarlyFrameSleepsTheFloorAndCarriesTheRest) {
  FakeClock fake;
  CFps fps(60, fake.clock());
  fps.pace();  // sets the reference
  fake.time += 10;
  fps.pace();
  ASSERT_EQ(fake.sleeps.size(), 1u);
  EXPECT_EQ(fake.sleeps[0], 6u);
  EXPECT_NEAR(fps.carry(), 1000.0f / 60.0f - 16.0f, 1e-4);
  EXPECT_FALSE(fps.skipDraw());
  EXPECT_EQ(fps.frameTime(), fake.time);
}

TEST(CFpsTest, LateFrameIsUpdatedWithoutDrawingUntilAFrameEndsEarly) {
  FakeClock fake;
  CFps fps(60, fake.clock());
  fps.pace();
  fake.time += 40;
  fps.pace();
  EXPECT_TRUE(fps.skipDraw());
  EXPECT_TRUE(fake.sleeps.empty());
  // The next frame measures from the same reference with one more interval: 40 ms of
  // work against 33.3 ms of budget is still late.
  fake.time += 1;
  fps.pace();
  EXPECT_TRUE(fps.skipDraw());
  // A frame that arrives within the carried budget draws again.
  FakeClock fresh;
  CFps second(60, fresh.clock());
  second.pace();
  fresh.time += 20;
  second.pace();
  EXPECT_TRUE(second.skipDraw());
  fresh.time += 5;  // 25 ms since the reference, budget 33.3 ms
  second.pace();
  EXPECT_FALSE(second.skipDraw());
  ASSERT_EQ(fresh.sleeps.size(), 1u);
  EXPECT_EQ(fresh.sleeps[0], 8u);
}

TEST(CFpsTest, StallOfASecondResetsWithoutCatchUp) {
  FakeClock fake;
  CFps fps(60, fake.clock());
  fps.pace();
  fake.time += 40;
  fps.pace();
  ASSERT_TRUE(fps.skipDraw());
  fake.time += 1500;
  fps.pace();
  EXPECT_FALSE(fps.skipDraw());
  EXPECT_EQ(fps.carry(), 0.0f);
  fake.time += 2;
  fps.pace();
  ASSERT_EQ(fake.sleeps.size(), 1u);
  EXPECT_EQ(fake.sleeps[0], 14u);
}

TEST(CFpsTest, NoPacingNeverSleepsOrSkips) {
  FakeClock fake;
  CFps fps(60, fake.clock());
  fps.setNoPacing(true);
  for (int i = 0; i < 3; ++i) {
    fake.time += 50;
    fps.pace();
    EXPECT_FALSE(fps.skipDraw());
  }
  EXPECT_TRUE(fake.sleeps.empty());
}

}  // namespace
}  // namespace velmora
