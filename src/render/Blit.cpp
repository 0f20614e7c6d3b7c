// The compositing routines. Each one is a template over (layer mode, alpha source,
// full alpha); opaque targets have an SSE2 path that computes exactly what the scalar
// path does, four pixels at a time. Products of a signed difference and an 8-bit
// factor use a high multiply of (diff << 7) by (factor << 1), or of (diff + diff) by
// (factor << 7), which is the arithmetic (diff * factor) >> 8 without overflowing
// 16-bit lanes.
#include "render/Blit.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "render/BlitAvx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::blit {

namespace {

inline int mul8(int x, int y) {
  return (x * y) >> 8;
}

// ---- opaque targets (format 1): the colour bytes change, the alpha byte stays ----

template <int Mode, bool AlphaSource, bool Full>
inline int addTerm(int s, int sa, int a) {
  if (Full) return AlphaSource ? mul8(s, sa) : s;
  return AlphaSource ? mul8(sa, mul8(a, s)) : mul8(a, s);
}

template <int Mode, bool AlphaSource, bool Full>
inline int opaqueChannel(int s, int d, int sa, int a) {
  switch (Mode) {
    case 0:
      if (Full) return d + mul8(sa, s - d);
      return AlphaSource ? d + mul8(sa, mul8(a, s - d)) : d + mul8(a, s - d);
    case 1:
      return std::min(d + addTerm<Mode, AlphaSource, Full>(s, sa, a), 255);
    case 2:
      if (Full) return AlphaSource ? mul8(d, 255 - mul8(255 - s, sa)) : mul8(s, d);
      return AlphaSource ? mul8(d, 255 - mul8(sa, mul8(a, 255 - s))) : mul8(d, 255 - mul8(a, 255 - s));
    default: {
      const int t = addTerm<Mode, AlphaSource, Full>(s, sa, a);
      return std::min(d + t - mul8(d, t), 255);
    }
  }
}

template <int Mode, bool AlphaSource, bool Full>
inline void opaquePixel(const std::uint8_t* s, std::uint8_t* d, int a) {
  const int sa = AlphaSource ? s[3] : 255;
  if (AlphaSource && sa == 0) return;
  if (Mode == 0 && Full && !AlphaSource) {
    std::memcpy(d, s, 4);
    return;
  }
  for (int c = 0; c < 3; ++c) d[c] = std::uint8_t(opaqueChannel<Mode, AlphaSource, Full>(s[c], d[c], sa, a));
}

#if defined(__SSE2__)
// 16-bit lanes of two pixels. mulDiff: arithmetic (diff * factor) >> 8; mulU: unsigned.
inline __m128i mulDiff(__m128i diff, __m128i factorTimes2) {
  return _mm_mulhi_epi16(_mm_slli_epi16(diff, 7), factorTimes2);
}
inline __m128i mulU(__m128i x, __m128i y) {
  return _mm_srli_epi16(_mm_mullo_epi16(x, y), 8);
}

template <int Mode, bool AlphaSource, bool Full>
inline __m128i opaqueLanes(__m128i S, __m128i D, __m128i SA, __m128i A) {
  const __m128i k255 = _mm_set1_epi16(255);
  switch (Mode) {
    case 0:
      if (Full) return _mm_add_epi16(D, mulDiff(_mm_sub_epi16(S, D), _mm_add_epi16(SA, SA)));
      if (!AlphaSource) return _mm_add_epi16(D, mulDiff(_mm_sub_epi16(S, D), _mm_add_epi16(A, A)));
      return _mm_add_epi16(D,
                           mulDiff(mulDiff(_mm_sub_epi16(S, D), _mm_add_epi16(A, A)), _mm_add_epi16(SA, SA)));
    case 1:
    case 4: {
      __m128i T;
      if (Full)
        T = AlphaSource ? mulU(S, SA) : S;
      else
        T = AlphaSource ? mulU(SA, mulU(A, S)) : mulU(A, S);
      if (Mode == 1) return _mm_add_epi16(D, T);
      return _mm_sub_epi16(_mm_add_epi16(D, T), mulU(D, T));
    }
    default: {
      if (Full && !AlphaSource) return mulU(S, D);
      const __m128i inverse = _mm_sub_epi16(k255, S);
      __m128i M;
      if (Full)
        M = mulU(inverse, SA);
      else
        M = AlphaSource ? mulU(SA, mulU(A, inverse)) : mulU(A, inverse);
      return mulU(D, _mm_sub_epi16(k255, M));
    }
  }
}

// Whether the lanes leave the target's alpha byte, and every pixel whose source alpha
// is 0, as they are by themselves: in modes 0, 1 and 4 a factor of 0 changes nothing,
// so the alpha lane gets a factor of 0 (the source alpha spread over the colour lanes
// only, or the layer alpha likewise) and no mask is needed afterwards.
template <int Mode, bool AlphaSource, bool Full>
constexpr bool keepsTargetAlpha() {
  return Mode != 2 && (AlphaSource || !Full);
}

// The layer alpha in 16-bit lanes; the alpha lanes get 0 where that keeps the target's.
template <int Mode, bool AlphaSource, bool Full>
inline __m128i layerAlphaLanes(int a) {
  if (keepsTargetAlpha<Mode, AlphaSource, Full>() && !AlphaSource)
    return _mm_set_epi16(0, short(a), short(a), short(a), 0, short(a), short(a), short(a));
  return _mm_set1_epi16(short(a));
}

template <int Mode, bool AlphaSource, bool Full>
inline void opaqueFour(const std::uint8_t* s, std::uint8_t* d, __m128i A) {
  constexpr bool selfKeeping = keepsTargetAlpha<Mode, AlphaSource, Full>();
  const __m128i zero = _mm_setzero_si128();
  const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  __m128i SA0 = _mm_set1_epi16(255), SA1 = SA0, transparent = zero;
  if (AlphaSource) {
    const __m128i alpha = _mm_srli_epi32(src, 24);
    transparent = _mm_cmpeq_epi32(alpha, zero);
    if (_mm_movemask_epi8(transparent) == 0xFFFF) return;  // four transparent pixels
    // Each alpha in both halves of its 32-bit lane, then per pixel: a a a a, or a a a 0.
    const __m128i spread = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i last = selfKeeping ? alpha : spread;
    SA0 = _mm_unpacklo_epi32(spread, last);
    SA1 = _mm_unpackhi_epi32(spread, last);
  }
  const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i S0 = _mm_unpacklo_epi8(src, zero), S1 = _mm_unpackhi_epi8(src, zero);
  const __m128i D0 = _mm_unpacklo_epi8(dst, zero), D1 = _mm_unpackhi_epi8(dst, zero);
  const __m128i R = _mm_packus_epi16(opaqueLanes<Mode, AlphaSource, Full>(S0, D0, SA0, A),
                                     opaqueLanes<Mode, AlphaSource, Full>(S1, D1, SA1, A));
  if (selfKeeping) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), R);
    return;
  }
  // Keep the target's alpha byte, and the whole pixel where the source alpha is 0.
  const __m128i keep = _mm_or_si128(_mm_set1_epi32(int(0xFF000000u)), transparent);
  const __m128i out = _mm_or_si128(_mm_andnot_si128(keep, R), _mm_and_si128(keep, dst));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

// Normal mode works on the even bytes (blue, red) and the odd bytes (green, alpha) of
// four pixels, each byte in a 16-bit lane: splitting and joining take masks and shifts
// instead of unpacking, and the alpha lanes get a factor of 0, so the target's alpha
// byte, and every pixel whose source alpha is 0, stay as they are.
struct TNormalFactors {
  __m128i all;   // the layer alpha times 128 in every lane
  __m128i even;  // the same for the blue and red lanes
  __m128i odd;   // the same for the green lanes, 0 for the alpha lanes
  explicit TNormalFactors(int a)
      : all(_mm_set1_epi16(short(a << 7))), even(all), odd(_mm_set1_epi32(a << 7)) {}
};

inline __m128i mulDiff128(__m128i diff, __m128i factorTimes128) {
  return _mm_mulhi_epi16(_mm_add_epi16(diff, diff), factorTimes128);
}

template <bool AlphaSource, bool Full>
inline void normalFour(const std::uint8_t* s, std::uint8_t* d, const TNormalFactors& a) {
  const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  __m128i factorEven = a.even, factorOdd = a.odd;
  if (AlphaSource) {
    const __m128i alphaBytes = _mm_and_si128(src, _mm_set1_epi32(int(0xFF000000u)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphaBytes, _mm_setzero_si128())) == 0xFFFF) return;
    factorOdd = _mm_srli_epi32(alphaBytes, 17);  // the source alpha times 128, green lanes only
    factorEven = _mm_or_si128(factorOdd, _mm_slli_epi32(factorOdd, 16));
  }
  const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i dEven = _mm_and_si128(dst, lowBytes), dOdd = _mm_srli_epi16(dst, 8);
  __m128i even = _mm_sub_epi16(_mm_and_si128(src, lowBytes), dEven);
  __m128i odd = _mm_sub_epi16(_mm_srli_epi16(src, 8), dOdd);
  if (AlphaSource && !Full) even = mulDiff128(even, a.all), odd = mulDiff128(odd, a.all);
  even = _mm_add_epi16(dEven, mulDiff128(even, factorEven));
  odd = _mm_add_epi16(dOdd, mulDiff128(odd, factorOdd));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(even, _mm_slli_epi16(odd, 8)));
}

template <int Mode, bool AlphaSource, bool Full>
inline int vectorRow(const std::uint8_t* s, std::uint8_t* d, int width, int a) {
  int x = 0;
  if (Mode == 0) {
    const TNormalFactors factors(a);
    for (; x + 4 <= width; x += 4) normalFour<AlphaSource, Full>(s + 4 * x, d + 4 * x, factors);
    return x;
  }
  const __m128i A = layerAlphaLanes<Mode, AlphaSource, Full>(a);
  for (; x + 4 <= width; x += 4) opaqueFour<Mode, AlphaSource, Full>(s + 4 * x, d + 4 * x, A);
  return x;
}
#endif

template <int Mode, bool AlphaSource, bool Full, bool Vector>
void opaqueRows(const TBlitRows& rows, int a) {
  const int width = rows.width;  // a local: stores to the target cannot change it
  for (int y = 0; y < rows.height; ++y) {
    const std::uint8_t* s = rows.source + y * rows.sourcePitch;
    std::uint8_t* d = rows.target + y * rows.targetPitch;
    if (Mode == 0 && Full && !AlphaSource) {
      std::memmove(d, s, std::size_t(width) * 4);
      continue;
    }
    int x = 0;
#if defined(__SSE2__)
    if (Vector) x = vectorRow<Mode, AlphaSource, Full>(s, d, width, a);
#endif
    for (; x < width; ++x) opaquePixel<Mode, AlphaSource, Full>(s + 4 * x, d + 4 * x, a);
  }
}

// ---- alpha targets (format 2): source-over of the separable blend modes ----

inline void sourceOver(const std::uint8_t* s, std::uint8_t* d) {
  const float sa = s[3];
  const float k = (255.0f - sa) / 255.0f;
  const float out = float(d[3]) * k + sa;
  if (out < 0.5f) return;
  const float dAlpha = float(d[3]) / 255.0f;
  for (int c = 0; c < 3; ++c) {
    const float v = (float(s[c]) * sa / 255.0f + float(d[c]) * dAlpha * k) / (out / 255.0f);
    d[c] = std::uint8_t(std::min(v, 255.0f));
  }
  d[3] = std::uint8_t(std::min(out, 255.0f));
}

template <int Mode>
inline int alphaTargetChannel(int s, int d, int A, int ab) {
  const int x = (d * ab) >> 8;
  const int y = mul8(A, s);
  switch (Mode) {
    case 0:
      return ((x * (255 - A)) >> 8) + y;
    case 1:
      return mul8(A, mul8(ab, std::min(s + d, 255))) + ((x * (255 - A)) >> 8) + ((y * (255 - ab)) >> 8);
    case 2:
      return mul8(x, y) + ((x * (255 - A)) >> 8) + ((y * (255 - ab)) >> 8);
    default:
      return std::min(x + ((y * (255 - x)) >> 8), 255);
  }
}

template <int Mode, bool AlphaSource, bool Full>
inline void alphaPixel(const std::uint8_t* s, std::uint8_t* d, int a) {
  const int sa = s[3];
  if (AlphaSource && sa == 0) return;
  if (Mode == 0 && Full && !AlphaSource) {
    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    return;
  }
  if (Mode == 0 && Full && AlphaSource) {
    sourceOver(s, d);
    return;
  }
  const int A = Full ? (AlphaSource ? sa : 255) : (AlphaSource ? mul8(a, sa) : a);
  const int ab = d[3];
  const int out = A + ((ab * (255 - A)) >> 8);
  if (out == 0) return;
  const float scale = float(out) / 255.0f;
  for (int c = 0; c < 3; ++c) {
    const float v = float(alphaTargetChannel<Mode>(s[c], d[c], A, ab)) / scale;
    d[c] = std::uint8_t(std::min(v, 255.0f));
  }
  d[3] = std::uint8_t(out);
}

template <int Mode, bool AlphaSource, bool Full>
void alphaRows(const TBlitRows& rows, int a) {
  for (int y = 0; y < rows.height; ++y) {
    const std::uint8_t* s = rows.source + y * rows.sourcePitch;
    std::uint8_t* d = rows.target + y * rows.targetPitch;
    for (int x = 0; x < rows.width; ++x) alphaPixel<Mode, AlphaSource, Full>(s + 4 * x, d + 4 * x, a);
  }
}

using RowFunction = void (*)(const TBlitRows&, int);

template <int Mode, bool Vector>
RowFunction chooseForMode(bool targetAlpha, bool sourceAlpha, bool full) {
  if (targetAlpha) {
    if (sourceAlpha) return full ? alphaRows<Mode, true, true> : alphaRows<Mode, true, false>;
    return full ? alphaRows<Mode, false, true> : alphaRows<Mode, false, false>;
  }
  if (sourceAlpha) return full ? opaqueRows<Mode, true, true, Vector> : opaqueRows<Mode, true, false, Vector>;
  return full ? opaqueRows<Mode, false, true, Vector> : opaqueRows<Mode, false, false, Vector>;
}

template <bool Vector>
RowFunction choose(const TBlitMode& mode) {
  const bool full = mode.alpha >= 255;
  switch (mode.layerMode) {
    case 0:
      return chooseForMode<0, Vector>(mode.targetAlpha, mode.sourceAlpha, full);
    case 1:
      return chooseForMode<1, Vector>(mode.targetAlpha, mode.sourceAlpha, full);
    case 2:
      return chooseForMode<2, Vector>(mode.targetAlpha, mode.sourceAlpha, full);
    case 4:
      return chooseForMode<4, Vector>(mode.targetAlpha, mode.sourceAlpha, full);
    default:
      return nullptr;
  }
}

bool processorHasAvx2() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

std::atomic<bool> g_avx2Enabled{processorHasAvx2()};

template <bool Vector>
void run(const TBlitRows& rows, const TBlitMode& mode) {
  if (!rows.source || !rows.target || rows.width <= 0 || rows.height <= 0 || mode.alpha <= 0) return;
  RowFunction function = choose<Vector>(mode);
  if (!function) return;
  const int alpha = std::min(mode.alpha, 255);
  TBlitRows rest = rows;
  const bool plainCopy = mode.layerMode == 0 && alpha == 255 && !mode.sourceAlpha;
  if (Vector && !mode.targetAlpha && !plainCopy && g_avx2Enabled.load(std::memory_order_relaxed)) {
    const int done = detail::composeOpaqueAvx2(rows, mode.layerMode, mode.sourceAlpha, alpha);
    rest.source += std::size_t(done) * 4;
    rest.target += std::size_t(done) * 4;
    rest.width -= done;
  }
  if (rest.width > 0) function(rest, alpha);
}

}  // namespace

void compose(const TBlitRows& rows, const TBlitMode& mode) {
  run<true>(rows, mode);
}

void composePortable(const TBlitRows& rows, const TBlitMode& mode) {
  run<false>(rows, mode);
}

bool setAvx2Enabled(bool enabled) {
  const bool usable = enabled && processorHasAvx2();
  g_avx2Enabled.store(usable);
  return usable;
}

const char* vectorPath() {
  if (g_avx2Enabled.load()) return "avx2";
#if defined(__SSE2__)
  return "sse2";
#else
  return "portable";
#endif
}

}  // namespace velmora::blit
