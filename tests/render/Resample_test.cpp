// The resampler: the vector kernels against the per-pixel reference over many walks
// (every row of the source is its own allocation, so a read past an edge trips the
// address sanitizer), the filter's arithmetic on known values, and the edges.
#include "render/Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A source of separately allocated rows with a deterministic byte pattern.
struct Source {
  std::vector<std::vector<std::uint8_t>> storage;
  std::vector<const std::uint8_t*> rows;
  Source(int width, int height, int bytes, std::uint32_t seed) : pixelBytes(bytes) {
    for (int y = 0; y < height; ++y) {
      std::vector<std::uint8_t> row(std::size_t(width) * bytes);
      for (auto& b : row) {
        seed = seed * 1664525u + 1013904223u;
        b = std::uint8_t(seed >> 24);
      }
      storage.push_back(std::move(row));
    }
    for (auto& row : storage) rows.push_back(row.data());
  }
  resample::TSource whole() const {
    return {rows.data(), 0, 0, int(storage[0].size()) / pixelBytes - 1, int(storage.size()) - 1};
  }
  int pixelBytes;
};

std::vector<std::uint8_t> run(const resample::TSource& source, const resample::TWalk& walk, bool filter,
                              int width, int height, bool vector, int bytes = 4) {
  std::vector<std::uint8_t> out(std::size_t(width) * height * bytes, 0xCD);
  resample::setVectorEnabled(vector);
  const resample::TTarget target{out.data(), std::int64_t(width) * bytes, width, height};
  if (bytes == 4)
    resample::resample32(source, walk, filter, target);
  else
    resample::resample8(source, walk, filter, target);
  resample::setVectorEnabled(true);
  return out;
}

// A walk that turns by degrees and scales by scale about the source point (cx, cy),
// which lands on the destination point (tx, ty).
resample::TWalk turned(double degrees, double scaleX, double scaleY, double cx, double cy, double tx,
                       double ty) {
  const double t = degrees / 180.0 * M_PI, c = std::cos(t), s = std::sin(t);
  // Destination to source: rotate back by t, then divide by the scale.
  const double a = c / scaleX, b = s / scaleX, cc = -s / scaleY, d = c / scaleY;
  resample::TWalk walk;
  walk.x = resample::toFixed(cx - (a * tx + b * ty));
  walk.y = resample::toFixed(cy - (cc * tx + d * ty));
  walk.xPerColumn = resample::toFixed(a), walk.xPerRow = resample::toFixed(b);
  walk.yPerColumn = resample::toFixed(cc), walk.yPerRow = resample::toFixed(d);
  return walk;
}

TEST(Resample, VectorPathsMatchTheReferenceOnEveryWalk) {
  Source image(37, 29, 4, 7);
  struct Case {
    const char* name;
    resample::TWalk walk;
    resample::TSource area;
  };
  resample::TSource inner = image.whole();
  inner.left = 5, inner.top = 3, inner.right = 30, inner.bottom = 20;
  resample::TSource column = image.whole();
  column.left = column.right = 12;
  const Case cases[] = {
      {"enlarged 1.5", turned(0, 1.5, 1.5, 18, 14, 40, 30), image.whole()},
      {"reduced 0.4 x 0.7", turned(0, 0.4, 0.7, 18, 14, 40, 30), image.whole()},
      {"mirrored", turned(0, -1.3, 1.1, 18, 14, 40, 30), image.whole()},
      {"flipped", turned(0, 2.2, -0.9, 18, 14, 40, 30), image.whole()},
      {"turned 30", turned(30, 1, 1, 18, 14, 40, 30), image.whole()},
      {"turned 89.9 and enlarged", turned(89.9, 1.7, 1.2, 18, 14, 40, 30), image.whole()},
      {"turned -150 and reduced", turned(-150, 0.6, 0.8, 18, 14, 40, 30), image.whole()},
      {"sheared by a hair", turned(0.001, 1, 1, 18, 14, 40, 30), image.whole()},
      {"clipped area, turned", turned(12, 1.4, 1.4, 18, 14, 40, 30), inner},
      {"clipped area, scaled", turned(0, 1.25, 2.5, 18, 14, 40, 30), inner},
      {"one column wide", turned(0, 3, 3, 12, 14, 40, 30), column},
      {"one column wide, turned", turned(20, 3, 3, 12, 14, 40, 30), column},
      {"mostly off to the left", turned(0, 1, 1, 18, 14, -10, 30), image.whole()},
  };
  for (const Case& c : cases)
    for (bool filter : {true, false}) {
      const std::string name = std::string(c.name) + (filter ? " filtered" : " nearest");
      const auto reference = run(c.area, c.walk, filter, 83, 61, false);
      const auto vector = run(c.area, c.walk, filter, 83, 61, true);
      ASSERT_EQ(reference.size(), vector.size());
      std::size_t differing = 0, drawn = 0;
      for (std::size_t i = 0; i < reference.size(); ++i) {
        differing += reference[i] != vector[i];
        drawn += reference[i] != 0;
      }
      EXPECT_EQ(differing, 0u) << name;
      EXPECT_GT(drawn, 100u) << name << ": the walk should reach the source";
    }
}

TEST(Resample, FilterInterpolatesDownThenAlongWithRounding) {
  // Two by two pixels, one byte each of interest: 0, 100 on top; 200, 255 below.
  std::vector<std::uint8_t> top = {0, 0, 0, 0, 100, 100, 100, 100},
                            bottom = {200, 200, 200, 200, 255, 255, 255, 255};
  const std::uint8_t* rows[] = {top.data(), bottom.data()};
  const resample::TSource source{rows, 0, 0, 1, 1};
  for (bool vector : {false, true}) {
    resample::TWalk walk;
    walk.x = 0x4000, walk.y = 0x8000;  // a quarter along, half way down
    const auto out = run(source, walk, true, 1, 1, vector);
    // Down: (0 * 128 + 200 * 128 + 128) >> 8 = 100 and (100 * 128 + 255 * 128 + 128) >> 8 = 178;
    // along: (100 * 192 + 178 * 64 + 128) >> 8 = 120.
    EXPECT_EQ(out[0], 120) << vector;
  }
}

TEST(Resample, FlatColourStaysFlatAtEveryFraction) {
  for (int value : {1, 128, 254, 255}) {
    std::vector<std::uint8_t> row(std::size_t(3) * 4, std::uint8_t(value));
    const std::uint8_t* rows[] = {row.data(), row.data(), row.data()};
    const resample::TSource source{rows, 0, 0, 2, 2};
    resample::TWalk walk;
    walk.x = walk.y = -0x7FFF;
    walk.xPerColumn = 0x0101, walk.yPerRow = 0x0101;  // every fraction across 200 pixels
    walk.yPerColumn = 0x0003;                         // and a slight turn for the general walk
    for (bool vector : {false, true}) {
      const auto out = run(source, walk, true, 200, 200, vector);
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != 0) {
          ASSERT_EQ(out[i], value) << "byte " << i;
        }
      }
    }
  }
}

TEST(Resample, EdgesRepeatForHalfAPixelAndNothingIsReadOutside) {
  Source image(4, 3, 4, 3);
  const resample::TSource source = image.whole();
  // One destination pixel per quarter source pixel, starting one pixel before the
  // source and ending one after it, on both axes.
  resample::TWalk walk;
  walk.x = walk.y = -0x10000;
  walk.xPerColumn = walk.yPerRow = 0x4000;
  for (bool vector : {false, true}) {
    const auto out = run(source, walk, true, 25, 21, vector);
    const auto pixel = [&](int x, int y) { return out.data() + (std::size_t(y) * 25 + x) * 4; };
    // Position -0.75 (pixel 1) is outside; -0.5 and -0.25 repeat column 0.
    EXPECT_EQ(pixel(1, 8)[0], 0);
    EXPECT_EQ(pixel(2, 4)[1], image.storage[0][1]) << vector;
    EXPECT_EQ(pixel(3, 4)[1], image.storage[0][1]) << vector;
    // Column 3 at 3.25 repeats the last column; 3.5 is outside.
    EXPECT_EQ(pixel(17, 4)[2], image.storage[0][3 * 4 + 2]) << vector;
    EXPECT_EQ(pixel(18, 4)[2], 0) << vector;
    // The bottom row likewise.
    EXPECT_EQ(pixel(4, 13)[0], image.storage[2][0]) << vector;
    EXPECT_EQ(pixel(4, 14)[0], 0) << vector;
  }
}

TEST(Resample, MasksAndDegenerateWalksAreSafe) {
  Source mask(9, 7, 1, 11);
  const auto turnedMask = run(mask.whole(), turned(33, 1.6, 1.6, 4, 3, 10, 10), true, 21, 21, true, 1);
  std::size_t drawn = 0;
  for (auto b : turnedMask) drawn += b != 0;
  EXPECT_GT(drawn, 50u);

  Source image(6, 5, 4, 5);
  resample::TWalk huge;
  huge.x = resample::toFixed(1e30), huge.y = resample::toFixed(-1e30);
  huge.xPerColumn = resample::toFixed(std::nan("")), huge.yPerRow = resample::toFixed(1e300);
  EXPECT_EQ(resample::toFixed(std::nan("")), 0);
  for (bool vector : {false, true})
    for (auto b : run(image.whole(), huge, true, 16, 16, vector)) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace velmora
