// The resampling walks. Every destination row is split once into the columns whose
// nearest source pixel is outside (zeroed), the columns whose four neighbours all lie
// inside without clamping (the vector kernel, no bounds tests), and the few columns
// in between (the per-pixel reference, which clamps at the edges). A pure scale has
// the same columns on every row, so it works from a column table and one vertically
// interpolated row buffer instead. All paths compute the reference's exact bytes.
#include "render/Resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::resample {

namespace {

constexpr std::int64_t kOne = 65536, kHalf = 32768;

std::atomic<bool> g_vectorEnabled{true};

// The filter's one interpolation: an 8-bit fraction f between a (f = 0) and b, rounded.
inline int lerp(int a, int b, int f) {
  return (a * (256 - f) + b * f + 128) >> 8;
}

inline int fractionOf(std::int64_t position) {
  return int((position >> 8) & 255);
}

std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  if (n % d != 0 && ((n < 0) != (d < 0))) --q;
  return q;
}

std::int64_t ceilDiv(std::int64_t n, std::int64_t d) {
  return -floorDiv(-n, d);
}

// An inclusive range of destination columns; empty when first > last.
struct TSpan {
  int first = 0, last = -1;
  bool empty() const { return first > last; }
  int count() const { return empty() ? 0 : last - first + 1; }
};

TSpan intersect(const TSpan& a, const TSpan& b) {
  TSpan span{std::max(a.first, b.first), std::min(a.last, b.last)};
  return span.empty() ? TSpan{} : span;
}

// The columns x in [0, count) whose position start + x * step lies in [lo, hi]. The
// positions are exact integers, so the set is one interval found by two divisions.
TSpan spanWithin(std::int64_t start, std::int64_t step, std::int64_t lo, std::int64_t hi, int count) {
  std::int64_t first = 0, last = count - 1;
  if (step == 0) {
    if (start < lo || start > hi) return {};
  } else if (step > 0) {
    first = std::max(first, ceilDiv(lo - start, step));
    last = std::min(last, floorDiv(hi - start, step));
  } else {
    first = std::max(first, ceilDiv(hi - start, step));
    last = std::min(last, floorDiv(lo - start, step));
  }
  if (first > last) return {};
  return {int(first), int(last)};
}

// The reference sampler for one position whose nearest pixel is inside the source.
template <int Bytes>
inline void samplePixel(const TSource& s, std::int64_t px, std::int64_t py, bool filter, std::uint8_t* out) {
  if (!filter) {
    const int cx = int((px + kHalf) >> 16), cy = int((py + kHalf) >> 16);
    std::memcpy(out, s.rows[cy] + std::size_t(cx) * Bytes, Bytes);
    return;
  }
  int sx = int(px >> 16), sy = int(py >> 16), fx = fractionOf(px), fy = fractionOf(py);
  if (sx < s.left) sx = s.left, fx = 0;
  if (sy < s.top) sy = s.top, fy = 0;
  const int sx1 = std::min(sx + 1, s.right), sy1 = std::min(sy + 1, s.bottom);
  const std::uint8_t* row0 = s.rows[sy];
  const std::uint8_t* row1 = s.rows[sy1];
  for (int c = 0; c < Bytes; ++c) {
    const int left = lerp(row0[sx * Bytes + c], row1[sx * Bytes + c], fy);
    const int right = lerp(row0[sx1 * Bytes + c], row1[sx1 * Bytes + c], fy);
    out[c] = std::uint8_t(lerp(left, right, fx));
  }
}

// A kernel for a run of pixels whose neighbours (sx .. sx + 1, sy .. sy + 1) are all
// inside the source.
using SpanKernel = void (*)(const TSource&, std::int64_t px, std::int64_t py, std::int64_t dx,
                            std::int64_t dy, int count, std::uint8_t* out);

#if defined(__SSE2__)

// lerp on 16-bit lanes; every intermediate stays below 65536.
inline __m128i lerpLanes(__m128i a, __m128i b, __m128i f, __m128i inverseF) {
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, inverseF), _mm_mullo_epi16(b, f));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// The 8-bit fractions of four 32-bit positions, each doubled into both 16-bit halves.
inline __m128i fractionPairs(__m128i positions) {
  const __m128i f = _mm_and_si128(_mm_srli_epi32(positions, 8), _mm_set1_epi32(255));
  return _mm_or_si128(f, _mm_slli_epi32(f, 16));
}

// Pixel I of the group: its two column neighbours interpolated down by its fy.
template <int I>
inline __m128i columnPair(__m128i top, __m128i bottom, __m128i fy, __m128i inverseFy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_shuffle_epi32(fy, _MM_SHUFFLE(I, I, I, I));
  const __m128i g = _mm_shuffle_epi32(inverseFy, _MM_SHUFFLE(I, I, I, I));
  return lerpLanes(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero), f, g);
}

// Four pixels per step: the positions' low 32 bits ride in vector lanes for the
// fractions, the integer parts address the neighbours.
void transformedSpanSse2(const TSource& s, std::int64_t px, std::int64_t py, std::int64_t dx, std::int64_t dy,
                         int count, std::uint8_t* out) {
  const auto low = [](std::int64_t v) { return std::uint32_t(std::uint64_t(v)); };
  const auto lanes = [&](std::int64_t p, std::int64_t d) {
    return _mm_set_epi32(int(low(p) + 3 * low(d)), int(low(p) + 2 * low(d)), int(low(p) + low(d)),
                         int(low(p)));
  };
  __m128i laneX = lanes(px, dx), laneY = lanes(py, dy);
  const __m128i stepX = _mm_set1_epi32(int(4 * low(dx))), stepY = _mm_set1_epi32(int(4 * low(dy)));
  const __m128i k256 = _mm_set1_epi16(256);
  int x = 0;
  for (; x + 4 <= count; x += 4, out += 16) {
    __m128i top[4], bottom[4];
    for (int i = 0; i < 4; ++i, px += dx, py += dy) {
      const std::size_t offset = std::size_t(px >> 16) * 4;
      const int sy = int(py >> 16);
      top[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s.rows[sy] + offset));
      bottom[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s.rows[sy + 1] + offset));
    }
    const __m128i fy = fractionPairs(laneY), inverseFy = _mm_sub_epi16(k256, fy);
    const __m128i v0 = columnPair<0>(top[0], bottom[0], fy, inverseFy);
    const __m128i v1 = columnPair<1>(top[1], bottom[1], fy, inverseFy);
    const __m128i v2 = columnPair<2>(top[2], bottom[2], fy, inverseFy);
    const __m128i v3 = columnPair<3>(top[3], bottom[3], fy, inverseFy);
    const __m128i fx = fractionPairs(laneX);
    const __m128i fx01 = _mm_unpacklo_epi32(fx, fx), fx23 = _mm_unpackhi_epi32(fx, fx);
    const __m128i out01 =
        lerpLanes(_mm_unpacklo_epi64(v0, v1), _mm_unpackhi_epi64(v0, v1), fx01, _mm_sub_epi16(k256, fx01));
    const __m128i out23 =
        lerpLanes(_mm_unpacklo_epi64(v2, v3), _mm_unpackhi_epi64(v2, v3), fx23, _mm_sub_epi16(k256, fx23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(out01, out23));
    laneX = _mm_add_epi32(laneX, stepX);
    laneY = _mm_add_epi32(laneY, stepY);
  }
  for (; x < count; ++x, px += dx, py += dy, out += 4) samplePixel<4>(s, px, py, true, out);
}

#endif

// The general walk, row by row.
template <int Bytes>
void walkRows(const TSource& s, const TWalk& w, bool filter, const TTarget& t, SpanKernel kernel) {
  const std::int64_t dx = w.xPerColumn, dy = w.yPerColumn;
  for (int y = 0; y < t.height; ++y) {
    std::uint8_t* out = t.pixels + y * t.pitch;
    const std::int64_t px = w.x + y * w.xPerRow, py = w.y + y * w.yPerRow;
    const TSpan inside =
        intersect(spanWithin(px, dx, s.left * kOne - kHalf, s.right * kOne + kHalf - 1, t.width),
                  spanWithin(py, dy, s.top * kOne - kHalf, s.bottom * kOne + kHalf - 1, t.width));
    if (inside.empty()) {
      std::memset(out, 0, std::size_t(t.width) * Bytes);
      continue;
    }
    std::memset(out, 0, std::size_t(inside.first) * Bytes);
    std::memset(out + std::size_t(inside.last + 1) * Bytes, 0,
                std::size_t(t.width - inside.last - 1) * Bytes);
    TSpan fast;
    if (filter && kernel)
      fast = intersect(inside, intersect(spanWithin(px, dx, s.left * kOne, s.right * kOne - 1, t.width),
                                         spanWithin(py, dy, s.top * kOne, s.bottom * kOne - 1, t.width)));
    if (fast.empty()) fast = {inside.last + 1, inside.last};
    for (int x = inside.first; x < fast.first; ++x)
      samplePixel<Bytes>(s, px + x * dx, py + x * dy, filter, out + std::size_t(x) * Bytes);
    if (fast.count() > 0)
      kernel(s, px + fast.first * dx, py + fast.first * dy, dx, dy, fast.count(),
             out + std::size_t(fast.first) * Bytes);
    for (int x = fast.last + 1; x <= inside.last; ++x)
      samplePixel<Bytes>(s, px + x * dx, py + x * dy, filter, out + std::size_t(x) * Bytes);
  }
}

// ---- pure scaling: a column table and a row buffer ----

// Where each destination column samples the row buffer. The buffer holds the source
// columns first .. first + length - 1 interpolated down to the destination row, plus
// one pixel repeating the last so that a column on the right edge (fraction 0) can
// read its right neighbour.
struct TColumns {
  TSpan inside;
  int first = 0, length = 0;
  std::vector<std::int32_t> index;     // buffer pixel of each inside column
  std::vector<std::uint8_t> fraction;  // its 8-bit fraction
  std::vector<std::uint16_t> weights;  // the fraction four times (one per byte)

  TColumns(const TSource& s, const TWalk& w, bool filter, int width) {
    inside = spanWithin(w.x, w.xPerColumn, s.left * kOne - kHalf, s.right * kOne + kHalf - 1, width);
    if (inside.empty()) return;
    std::vector<int> column(std::size_t(inside.count()));
    fraction.resize(column.size());
    for (int x = inside.first; x <= inside.last; ++x) {
      const std::int64_t p = w.x + x * w.xPerColumn;
      int sx = filter ? int(p >> 16) : int((p + kHalf) >> 16), f = filter ? fractionOf(p) : 0;
      if (sx < s.left) sx = s.left, f = 0;
      if (sx >= s.right) sx = s.right, f = 0;  // the right neighbour repeats the edge
      column[std::size_t(x - inside.first)] = sx;
      fraction[std::size_t(x - inside.first)] = std::uint8_t(f);
    }
    const auto bounds = std::minmax_element(column.begin(), column.end());
    first = *bounds.first;
    length = std::min(*bounds.second + 1, s.right) - first + 1;
    index.resize(column.size());
    weights.resize(column.size() * 4);
    for (std::size_t i = 0; i < column.size(); ++i) {
      index[i] = column[i] - first;
      std::fill_n(weights.begin() + std::ptrdiff_t(i * 4), 4, fraction[i]);
    }
  }
};

// One row of the buffer: bytes of row0 and row1 interpolated by fy.
void interpolateRows(const std::uint8_t* row0, const std::uint8_t* row1, int fy, int bytes,
                     std::uint8_t* out) {
  if (fy == 0) {
    std::memcpy(out, row0, std::size_t(bytes));
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(short(fy)), g = _mm_set1_epi16(short(256 - fy));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + i));
    const __m128i lo = lerpLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), f, g);
    const __m128i hi = lerpLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), f, g);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < bytes; ++i) out[i] = std::uint8_t(lerp(row0[i], row1[i], fy));
}

// The destination row from the buffer along the column table.
void interpolateColumns(const TColumns& columns, const std::uint8_t* buffer, std::uint8_t* out) {
  const int count = columns.inside.count();
  const std::int32_t* index = columns.index.data();
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
  const auto pair = [&](int i) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(buffer + std::size_t(index[i]) * 4));
  };
  for (; x + 4 <= count; x += 4) {
    const __m128i pairs01 = _mm_unpacklo_epi32(pair(x), pair(x + 1));
    const __m128i pairs23 = _mm_unpacklo_epi32(pair(x + 2), pair(x + 3));
    const __m128i lefts = _mm_unpacklo_epi64(pairs01, pairs23), rights = _mm_unpackhi_epi64(pairs01, pairs23);
    const __m128i f01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.weights.data() + 4 * x));
    const __m128i f23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.weights.data() + 4 * x + 8));
    const __m128i lo = lerpLanes(_mm_unpacklo_epi8(lefts, zero), _mm_unpacklo_epi8(rights, zero), f01,
                                 _mm_sub_epi16(k256, f01));
    const __m128i hi = lerpLanes(_mm_unpackhi_epi8(lefts, zero), _mm_unpackhi_epi8(rights, zero), f23,
                                 _mm_sub_epi16(k256, f23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < count; ++x) {
    const std::uint8_t* p = buffer + std::size_t(index[x]) * 4;
    const int f = columns.fraction[std::size_t(x)];
    for (int c = 0; c < 4; ++c) out[4 * x + c] = std::uint8_t(lerp(p[c], p[4 + c], f));
  }
}

void scaleRows(const TSource& s, const TWalk& w, bool filter, const TTarget& t) {
  const TColumns columns(s, w, filter, t.width);
  std::vector<std::uint8_t> buffer(std::size_t(columns.length + 1) * 4);
  const std::size_t before = std::size_t(std::max(0, columns.inside.first)) * 4;
  const std::size_t after = std::size_t(t.width - 1 - columns.inside.last) * 4;
  for (int y = 0; y < t.height; ++y) {
    std::uint8_t* out = t.pixels + y * t.pitch;
    const std::int64_t py = w.y + y * w.yPerRow;
    const std::int64_t cy = (py + kHalf) >> 16;
    if (columns.inside.empty() || cy < s.top || cy > s.bottom) {
      std::memset(out, 0, std::size_t(t.width) * 4);
      continue;
    }
    int sy = filter ? int(py >> 16) : int(cy), fy = filter ? fractionOf(py) : 0;
    if (sy < s.top) sy = s.top, fy = 0;
    if (sy >= s.bottom) sy = s.bottom, fy = 0;
    const std::size_t from = std::size_t(columns.first) * 4;
    const int bytes = columns.length * 4;
    interpolateRows(s.rows[sy] + from, s.rows[std::min(sy + 1, s.bottom)] + from, fy, bytes, buffer.data());
    std::memcpy(buffer.data() + bytes, buffer.data() + bytes - 4, 4);
    std::memset(out, 0, before);
    interpolateColumns(columns, buffer.data(), out + before);
    std::memset(out + std::size_t(t.width) * 4 - after, 0, after);
  }
}

bool usable(const TSource& s, const TTarget& t) {
  return s.rows && t.pixels && t.width > 0 && t.height > 0;
}

void clearTarget(const TTarget& t, int bytes) {
  if (!t.pixels) return;
  for (int y = 0; y < t.height; ++y) std::memset(t.pixels + y * t.pitch, 0, std::size_t(t.width) * bytes);
}

}  // namespace

void resample32(const TSource& source, const TWalk& walk, bool filter, const TTarget& target) {
  if (!usable(source, target) || source.left > source.right || source.top > source.bottom) {
    clearTarget(target, 4);
    return;
  }
  const bool vector = g_vectorEnabled.load(std::memory_order_relaxed);
  if (vector && walk.yPerColumn == 0 && walk.xPerRow == 0) {
    scaleRows(source, walk, filter, target);
    return;
  }
  SpanKernel kernel = nullptr;
#if defined(__SSE2__)
  if (vector) kernel = transformedSpanSse2;
#endif
  walkRows<4>(source, walk, filter, target, kernel);
}

void resample8(const TSource& source, const TWalk& walk, bool filter, const TTarget& target) {
  if (!usable(source, target) || source.left > source.right || source.top > source.bottom) {
    clearTarget(target, 1);
    return;
  }
  walkRows<1>(source, walk, filter, target, nullptr);
}

std::int64_t toFixed(double value) {
  constexpr double kLimit = double(std::int64_t(1) << 40);
  if (!std::isfinite(value)) return 0;
  return std::int64_t(std::llround(std::min(kLimit, std::max(-kLimit, value * 65536.0))));
}

bool setVectorEnabled(bool enabled) {
  g_vectorEnabled.store(enabled);
  return enabled;
}

}  // namespace velmora::resample
