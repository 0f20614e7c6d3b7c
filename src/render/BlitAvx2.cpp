// The opaque-target compositing routines eight pixels at a time with AVX2. This file
// alone is compiled for AVX2 and is entered only when the processor has it (checked at
// run time), so it keeps to intrinsics and plain code: no inline library templates
// that the linker could share with code meant for older processors.
#include "render/BlitAvx2.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace velmora::blit::detail {

#if defined(__AVX2__)
namespace {

inline __m256i mulDiff(__m256i diff, __m256i factorTimes2) {
  return _mm256_mulhi_epi16(_mm256_slli_epi16(diff, 7), factorTimes2);
}
inline __m256i mulU(__m256i x, __m256i y) {
  return _mm256_srli_epi16(_mm256_mullo_epi16(x, y), 8);
}

template <int Mode, bool AlphaSource, bool Full>
inline __m256i lanes(__m256i S, __m256i D, __m256i SA, __m256i A) {
  const __m256i k255 = _mm256_set1_epi16(255);
  if (Mode == 0) {
    if (Full) return _mm256_add_epi16(D, mulDiff(_mm256_sub_epi16(S, D), _mm256_add_epi16(SA, SA)));
    if (!AlphaSource) return _mm256_add_epi16(D, mulDiff(_mm256_sub_epi16(S, D), _mm256_add_epi16(A, A)));
    return _mm256_add_epi16(
        D, mulDiff(mulDiff(_mm256_sub_epi16(S, D), _mm256_add_epi16(A, A)), _mm256_add_epi16(SA, SA)));
  }
  if (Mode == 1 || Mode == 4) {
    __m256i T;
    if (Full)
      T = AlphaSource ? mulU(S, SA) : S;
    else
      T = AlphaSource ? mulU(SA, mulU(A, S)) : mulU(A, S);
    if (Mode == 1) return _mm256_add_epi16(D, T);
    return _mm256_sub_epi16(_mm256_add_epi16(D, T), mulU(D, T));
  }
  if (Full && !AlphaSource) return mulU(S, D);
  const __m256i inverse = _mm256_sub_epi16(k255, S);
  __m256i M;
  if (Full)
    M = mulU(inverse, SA);
  else
    M = AlphaSource ? mulU(SA, mulU(A, inverse)) : mulU(A, inverse);
  return mulU(D, _mm256_sub_epi16(k255, M));
}

inline __m256i broadcastAlpha(__m256i v) {
  v = _mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm256_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
}

// Normal mode on the even bytes (blue, red) and odd bytes (green, alpha) in 16-bit
// lanes, as in the SSE2 path: the alpha lanes get a factor of 0, so the target's alpha
// byte and pixels whose source alpha is 0 stay as they are without a mask.
inline __m256i mulDiff128(__m256i diff, __m256i factorTimes128) {
  return _mm256_mulhi_epi16(_mm256_add_epi16(diff, diff), factorTimes128);
}

// Calls eight(src, target) for each run of eight pixels of the rows, with the source
// pixels loaded; runs whose source is wholly transparent are skipped when the source
// has alpha, since they leave the target as it is.
template <bool AlphaSource, class EightPixels>
inline void forEachEight(const TBlitRows& r, int width, EightPixels eight) {
  const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
  for (int y = 0; y < r.height; ++y) {
    const unsigned char* s = r.source + y * r.sourcePitch;
    unsigned char* d = r.target + y * r.targetPitch;
    for (int x = 0; x < width; x += 8) {
      const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
      if (AlphaSource && _mm256_testz_si256(src, alphaBytes)) continue;
      eight(src, reinterpret_cast<__m256i*>(d + 4 * x));
    }
  }
}

template <bool AlphaSource, bool Full>
void normalRows(const TBlitRows& r, int a, int width) {
  const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i layerAll = _mm256_set1_epi16(short(a << 7));
  const __m256i layerOdd = _mm256_set1_epi32(a << 7);  // green lanes only
  forEachEight<AlphaSource>(r, width, [&](__m256i src, __m256i* target) {
    __m256i factorEven = layerAll, factorOdd = layerOdd;
    if (AlphaSource) {
      factorOdd = _mm256_srli_epi32(_mm256_and_si256(src, alphaBytes), 17);
      factorEven = _mm256_or_si256(factorOdd, _mm256_slli_epi32(factorOdd, 16));
    }
    const __m256i dst = _mm256_loadu_si256(target);
    const __m256i dEven = _mm256_and_si256(dst, lowBytes), dOdd = _mm256_srli_epi16(dst, 8);
    __m256i even = _mm256_sub_epi16(_mm256_and_si256(src, lowBytes), dEven);
    __m256i odd = _mm256_sub_epi16(_mm256_srli_epi16(src, 8), dOdd);
    if (AlphaSource && !Full) even = mulDiff128(even, layerAll), odd = mulDiff128(odd, layerAll);
    even = _mm256_add_epi16(dEven, mulDiff128(even, factorEven));
    odd = _mm256_add_epi16(dOdd, mulDiff128(odd, factorOdd));
    _mm256_storeu_si256(target, _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
  });
}

template <int Mode, bool AlphaSource, bool Full>
void rows(const TBlitRows& r, int a, int width) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i A = _mm256_set1_epi16(short(a));
  const __m256i opaque = _mm256_set1_epi16(255);
  forEachEight<AlphaSource>(r, width, [&](__m256i src, __m256i* target) {
    const __m256i dst = _mm256_loadu_si256(target);
    const __m256i S0 = _mm256_unpacklo_epi8(src, zero), S1 = _mm256_unpackhi_epi8(src, zero);
    const __m256i D0 = _mm256_unpacklo_epi8(dst, zero), D1 = _mm256_unpackhi_epi8(dst, zero);
    const __m256i SA0 = AlphaSource ? broadcastAlpha(S0) : opaque;
    const __m256i SA1 = AlphaSource ? broadcastAlpha(S1) : opaque;
    const __m256i R = _mm256_packus_epi16(lanes<Mode, AlphaSource, Full>(S0, D0, SA0, A),
                                          lanes<Mode, AlphaSource, Full>(S1, D1, SA1, A));
    __m256i keep = alphaBytes;
    if (AlphaSource) keep = _mm256_or_si256(keep, _mm256_cmpeq_epi32(_mm256_srli_epi32(src, 24), zero));
    _mm256_storeu_si256(target, _mm256_or_si256(_mm256_andnot_si256(keep, R), _mm256_and_si256(keep, dst)));
  });
}

using RowFunction = void (*)(const TBlitRows&, int, int);

template <int Mode>
RowFunction forMode(bool sourceAlpha, bool full) {
  if (Mode == 0) {
    if (sourceAlpha) return full ? normalRows<true, true> : normalRows<true, false>;
    return full ? rows<0, false, true> : normalRows<false, false>;  // the full copy is done by the caller
  }
  if (sourceAlpha) return full ? rows<Mode, true, true> : rows<Mode, true, false>;
  return full ? rows<Mode, false, true> : rows<Mode, false, false>;
}

}  // namespace

int composeOpaqueAvx2(const TBlitRows& r, int layerMode, bool sourceAlpha, int alpha) {
  const int width = r.width & ~7;
  if (width == 0) return 0;
  const bool full = alpha >= 255;
  RowFunction function = nullptr;
  switch (layerMode) {
    case 0:
      function = forMode<0>(sourceAlpha, full);
      break;
    case 1:
      function = forMode<1>(sourceAlpha, full);
      break;
    case 2:
      function = forMode<2>(sourceAlpha, full);
      break;
    case 4:
      function = forMode<4>(sourceAlpha, full);
      break;
    default:
      return 0;
  }
  function(r, alpha, width);
  return width;
}

#else

int composeOpaqueAvx2(const TBlitRows&, int, bool, int) {
  return 0;
}

#endif

}  // namespace velmora::blit::detail
