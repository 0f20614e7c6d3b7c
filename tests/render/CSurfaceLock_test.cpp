// Every lock a pixel routine takes on a surface is released, on success and on the
// early returns of failures alike (a GPU surface uploads what was written only when
// unlocked).
#include "render/CSurfaceLock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/CPng.h"
#include "render/CSurface.h"
#include "render/SurfaceScale.h"

namespace velmora {
namespace {

// The lock overrides only count calls, so a test can compare the totals, while the pixel storage
// and all other behaviour stay CSurface's.
class CountingSurface : public CSurface {
 public:
  void lock() override { ++locks; }
  void unlock() override { ++unlocks; }
  int locks = 0, unlocks = 0;
};

TEST(CSurfaceLock, UnlocksOnLeavingTheScopeAndIgnoresANullSurface) {
  CountingSurface surface;
  {
    CSurfaceLock lock(surface);
    EXPECT_EQ(surface.locks, 1);
    EXPECT_EQ(surface.unlocks, 0);
  }
  EXPECT_EQ(surface.unlocks, 1);
  // A null surface pointer is accepted, and leaving its scope must not touch any surface.
  CSurfaceLock none(static_cast<ISurface*>(nullptr));
}

TEST(CSurfaceLock, PixelRoutinesReleaseEveryLockTheyTake) {
  std::vector<std::uint8_t> png;
  {
    // The PNG is encoded from an ordinary surface in its own scope, so its locks never reach the
    // counters the cases check.
    CSurface picture;
    ASSERT_FALSE(picture.createPixels(4, 3, ISurface::FORMAT_ARGB, 0));
    picture.fill(0x80402010u);
    ASSERT_FALSE(CPng::savePng(picture, png, 6));
  }
  struct Case {
    const char* name;
    std::function<void(CountingSurface& surface, CountingSurface& other)> run;
  };
  const std::vector<Case> cases = {
      {"png decode", [&](CountingSurface& s,
                         CountingSurface&) { EXPECT_FALSE(CPng::decodeMemory(s, png.data(), png.size())); }},
      {"png decode of a cut file",
       [&](CountingSurface& s, CountingSurface&) {
         // Dropping the last 20 bytes drives the decoder down its failure path, whose early
         // returns must unlock as well.
         EXPECT_TRUE(CPng::decodeMemory(s, png.data(), png.size() - 20));
       }},
      {"png encode",
       [](CountingSurface& s, CountingSurface&) {
         std::vector<std::uint8_t> out;
         EXPECT_FALSE(CPng::savePng(s, out, 1));
       }},
      {"tile", [](CountingSurface& s, CountingSurface& other) { EXPECT_FALSE(tileSurface(s, other)); }},
      {"scale", [](CountingSurface& s, CountingSurface& other) {
         EXPECT_FALSE(scaleSurfaceBilinear(s, TRect<int>(0, 0, 8, 8), other, 3, 3));
       }}};
  for (const Case& c : cases) {
    // Both surfaces are fresh for each case, so every count starts at zero.
    CountingSurface surface, other;
    ASSERT_FALSE(surface.createPixels(8, 8, ISurface::FORMAT_RGB, 0));
    ASSERT_FALSE(other.createPixels(16, 16, ISurface::FORMAT_RGB, 0));
    c.run(surface, other);
    // The source must have been locked at least once, and each surface must end with as many
    // unlocks as locks.
    EXPECT_GT(surface.locks, 0) << c.name;
    EXPECT_EQ(surface.locks, surface.unlocks) << c.name;
    EXPECT_EQ(other.locks, other.unlocks) << c.name;
  }
}

}  // namespace
}  // namespace velmora
