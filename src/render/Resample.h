// Resampling of a surface through an affine walk in 16.16 fixed point, as the render
// cache of image layers needs it. A destination pixel whose nearest source pixel lies
// outside the source rectangle is 0; inside, the filter blends the four neighbours
// (the right and bottom neighbours repeat the edge) by two 8-bit interpolations, first
// down the columns, then along the row, each one rounded. The vector kernels compute
// exactly what the portable code computes.
#pragma once

#include <cstdint>

namespace velmora::resample {

// The source: row addresses and the inclusive rectangle that may be read.
struct TSource {
  const std::uint8_t* const* rows = nullptr;  // rows[y] for top <= y <= bottom
  int left = 0, top = 0, right = -1, bottom = -1;
};

// Where the destination pixels sample, in source pixel-centre coordinates (pixel (i, j)
// is at (i, j)) times 65536: the first pixel of the first row, and the steps from one
// column and from one row to the next.
struct TWalk {
  std::int64_t x = 0, y = 0;
  std::int64_t xPerColumn = 0, yPerColumn = 0;
  std::int64_t xPerRow = 0, yPerRow = 0;
};

// The destination: width x height pixels, rows pitch bytes apart.
struct TTarget {
  std::uint8_t* pixels = nullptr;
  std::int64_t pitch = 0;
  int width = 0, height = 0;
};

// Resamples a 32-bit source (filter on: bilinear; off: nearest pixel).
void resample32(const TSource& source, const TWalk& walk, bool filter, const TTarget& target);

// Resamples an 8-bit source (masks) the same way, one byte per pixel.
void resample8(const TSource& source, const TWalk& walk, bool filter, const TTarget& target);

// A 16.16 step or position from a float, kept far from overflow (non-finite gives 0).
std::int64_t toFixed(double value);

// Turns the vector kernels on or off (on by default where the processor has them);
// returns whether they are in use afterwards. Tests and benchmarks compare the paths.
bool setVectorEnabled(bool enabled);

}  // namespace velmora::resample
