// The process figures behind the start-up report: they come from the running process
// itself, so they must be small, ordered in time and follow memory actually touched.
#include "platform/ProcessStats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace velmora::platform {
namespace {

TEST(ProcessStatsTest, ProcessAgeIsPlausibleAndGrows) {
  const double first = secondsSinceProcessStart();
  ASSERT_GE(first, 0.0);
  // A test binary is seconds old, not hours (a wrong field of the stat line is not).
  EXPECT_LT(first, 600.0);
  EXPECT_GE(secondsSinceProcessStart(), first);
}

TEST(ProcessStatsTest, PeakResidentSizeFollowsTouchedMemory) {
  const std::uint64_t before = peakResidentBytes();
  ASSERT_GT(before, 0u);
  constexpr std::size_t kBytes = 64u << 20;
  std::unique_ptr<char[]> block(new char[kBytes]);
  std::memset(block.get(), 1, kBytes);
  EXPECT_GE(peakResidentBytes(), kBytes);
  EXPECT_EQ(block[kBytes - 1], 1);
}

TEST(ProcessStatsTest, SchedulerTimesAndWallClock) {
  double running = -1, waiting = -1;
  ASSERT_TRUE(threadSchedulerSeconds(running, waiting));
  EXPECT_GT(running, 0.0);
  EXPECT_GE(waiting, 0.0);
  EXPECT_LT(running, 600.0);
  // After 2020 and before 2100.
  EXPECT_GT(wallClockSeconds(), 1.58e9);
  EXPECT_LT(wallClockSeconds(), 4.1e9);
}

}  // namespace
}  // namespace velmora::platform
