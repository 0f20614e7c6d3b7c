// Tiling and bilinear scaling: interpolated values, clamped edges, halving steps for
// strong reductions, the area cut out of the source, and refused inputs.
#include "render/SurfaceScale.h"

#include <gtest/gtest.h>

#include "render/CSurface.h"

namespace velmora {
namespace {

TEST(SurfaceScale, BilinearInterpolatesAndClampsAtTheLastColumn) {
  CSurface source;
  ASSERT_FALSE(source.createPixels(2, 1, ISurface::FORMAT_RGB, 0));
  reinterpret_cast<std::uint32_t*>(source.getRow(0))[0] = 0xFF000000u;
  reinterpret_cast<std::uint32_t*>(source.getRow(0))[1] = 0xFF0000FFu;
  CSurface target;
  ASSERT_FALSE(scaleSurfaceBilinear(source, TRect<int>(0, 0, 2, 1), target, 4, 1));
  EXPECT_EQ(target.getFormat(), ISurface::FORMAT_RGB);
  // Pixel centres: source positions 0 (clamped from -0.25), 0.25, 0.75 and 1.25, whose
  // right neighbour is column 1 again.
  const std::uint32_t expected[4] = {0xFF000000u, 0xFF00003Fu, 0xFF0000BFu, 0xFF0000FFu};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(target.getPixel(TPoint<int>(x, 0)), expected[x]) << x;
}

TEST(SurfaceScale, StrongReductionAveragesThroughHalvingSteps) {
  // Alternating black and white columns: a direct 8-to-1 sample would pick one colour,
  // halving steps blend them to mid-grey.
  CSurface source;
  ASSERT_FALSE(source.createPixels(8, 8, ISurface::FORMAT_RGB, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      reinterpret_cast<std::uint32_t*>(source.getRow(y))[x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  CSurface target;
  ASSERT_FALSE(scaleSurfaceBilinear(source, TRect<int>(0, 0, 8, 8), target, 1, 1));
  ASSERT_EQ(target.getWidth(), 1);
  const int blue = int(target.getPixel(TPoint<int>(0, 0)) & 255);
  EXPECT_NEAR(blue, 127, 1);
}

TEST(SurfaceScale, OnlyTheAreaIsScaledAndBadRequestsFail) {
  CSurface source;
  ASSERT_FALSE(source.createPixels(6, 2, ISurface::FORMAT_RGB, 0));
  source.fill(0xFF000000u);  // black margins
  for (int y = 0; y < 2; ++y)
    for (int x = 1; x < 5; ++x) reinterpret_cast<std::uint32_t*>(source.getRow(y))[x] = 0xFFFF0000u;
  CSurface target;
  ASSERT_FALSE(scaleSurfaceBilinear(source, TRect<int>(1, 0, 4, 2), target, 3, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.getPixel(TPoint<int>(x, y)), 0xFFFF0000u);
  EXPECT_TRUE(scaleSurfaceBilinear(source, TRect<int>(3, 0, 4, 2), target, 3, 3));  // past the edge
  EXPECT_TRUE(scaleSurfaceBilinear(source, TRect<int>(0, 0, 6, 2), target, 0, 3));
  CSurface grey;
  ASSERT_FALSE(grey.createPixels(2, 2, ISurface::FORMAT_GREY, 0));
  EXPECT_TRUE(scaleSurfaceBilinear(grey, TRect<int>(0, 0, 2, 2), target, 1, 1));
}

TEST(SurfaceScale, TilingWrapsRowsAndColumnsAndNeedsEqualPixelSizes) {
  CSurface tile, target;
  ASSERT_FALSE(tile.createPixels(3, 2, ISurface::FORMAT_GREY, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tile.getRow(y)[x] = std::uint8_t(10 * y + x);
  ASSERT_FALSE(target.createPixels(7, 5, ISurface::FORMAT_GREY, 0));
  ASSERT_FALSE(tileSurface(tile, target));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(target.getRow(y)[x], 10 * (y % 2) + x % 3) << x << "," << y;
  CSurface colour;
  ASSERT_FALSE(colour.createPixels(2, 2, ISurface::FORMAT_RGB, 0));
  EXPECT_TRUE(tileSurface(colour, target));
}

}  // namespace
}  // namespace velmora
