// Every compositing routine (mode x source kind x alpha x target kind), vector and
// portable paths, against the reference formulas on random pixels.
#include "render/Blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ReferenceBlend.h"

namespace velmora {
namespace {

// Source and target hold width * height pixels of 4 bytes each, rows without padding.
struct Buffers {
  int width, height;
  std::vector<std::uint8_t> source, target;
};

Buffers randomBuffers(int width, int height, unsigned seed) {
  // A fixed seed makes the random pixels, and so any failure, reproducible.
  std::mt19937 random(seed);
  Buffers b{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4),
            std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (auto& v : b.source) v = std::uint8_t(random());
  for (auto& v : b.target) v = std::uint8_t(random());
  // Alpha extremes matter (skips, copies): make some 0 and some 255.
  for (std::size_t i = 3; i < b.source.size(); i += 4) {
    if (i % 7 == 3) b.source[i] = 0;
    if (i % 11 == 3) b.source[i] = 255;
    if (i % 13 == 3) b.target[i] = 0;
  }
  // A transparent run in the second row: whole vector groups are skipped.
  for (int x = 8; x < std::min(width, 24); ++x) b.source[(std::size_t(width) + x) * 4 + 3] = 0;
  return b;
}

void run(bool vector, const Buffers& in, std::vector<std::uint8_t>& target, const blit::TBlitMode& mode) {
  // Each run starts from a fresh copy of the input target, so all paths blend against the same
  // pixels.
  target = in.target;
  blit::TBlitRows rows;
  rows.source = in.source.data();
  rows.sourcePitch = in.width * 4;
  rows.target = target.data();
  rows.targetPitch = in.width * 4;
  rows.width = in.width;
  rows.height = in.height;
  if (vector)
    blit::compose(rows, mode);
  else
    blit::composePortable(rows, mode);
}

TEST(Blit, EveryRoutineMatchesTheReference) {
  const Buffers in = randomBuffers(37, 5, 1234);  // an odd width exercises the scalar tail
  // Mode 3 is left out here; the last test checks that it draws nothing.
  for (int layerMode : {0, 1, 2, 4})
    for (bool sourceAlpha : {false, true})
      for (int alpha : {255, 128, 77, 1})
        for (bool targetAlpha : {false, true}) {
          blit::TBlitMode mode{layerMode, sourceAlpha, alpha, targetAlpha};
          std::vector<std::uint8_t> vectorOut, portableOut, sse2Out;
          run(true, in, vectorOut, mode);  // AVX2 where the processor has it
          // Turning AVX2 off makes the vector entry point take its other path; it is turned back
          // on before anything else runs.
          blit::setAvx2Enabled(false);
          run(true, in, sse2Out, mode);
          blit::setAvx2Enabled(true);
          run(false, in, portableOut, mode);
          // At most three mismatching pixels are reported per combination, and the break counts
          // each pixel once.
          int mismatches = 0;
          for (std::size_t p = 0; p < in.source.size() / 4 && mismatches < 3; ++p) {
            const std::uint8_t* s = &in.source[p * 4];
            const std::uint8_t* d = &in.target[p * 4];
            const reference::Pixel expected =
                reference::blend(layerMode, sourceAlpha, alpha, targetAlpha, {s[0], s[1], s[2], s[3]},
                                 {d[0], d[1], d[2], d[3]});
            for (int c = 0; c < 4; ++c) {
              if (vectorOut[p * 4 + c] != expected[c] || sse2Out[p * 4 + c] != expected[c] ||
                  portableOut[p * 4 + c] != expected[c]) {
                ++mismatches;
                ADD_FAILURE() << "mode " << layerMode << " alphaSource " << sourceAlpha << " alpha " << alpha
                              << " alphaTarget " << targetAlpha << " pixel " << p << " byte " << c
                              << ": expected " << expected[c] << " vector " << int(vectorOut[p * 4 + c])
                              << " portable " << int(portableOut[p * 4 + c]);
                break;
              }
            }
          }
        }
}

TEST(Blit, HalfAlphaOpaqueNormalMovesHalfWay) {
  std::uint8_t source[4] = {200, 100, 0, 255};
  std::uint8_t target[4] = {0, 100, 200, 17};
  // Fields in order: source, source pitch, target, target pitch, width, height.
  blit::TBlitRows rows{source, 4, target, 4, 1, 1};
  blit::compose(rows, blit::TBlitMode{0, false, 128, false});
  EXPECT_EQ(target[0], 100);  // 0 + (128 * 200 >> 8)
  EXPECT_EQ(target[1], 100);
  EXPECT_EQ(target[2], 100);  // 200 + (128 * -200 >> 8)
  EXPECT_EQ(target[3], 17);   // the opaque target's alpha byte is kept
}

TEST(Blit, UnknownModesAndZeroAlphaDrawNothing) {
  std::uint8_t source[4] = {1, 2, 3, 255};
  std::uint8_t target[4] = {9, 9, 9, 9};
  blit::TBlitRows rows{source, 4, target, 4, 1, 1};
  // Both calls must leave the target untouched, one for the unknown mode 3, one for alpha 0.
  blit::compose(rows, blit::TBlitMode{3, false, 255, false});
  blit::compose(rows, blit::TBlitMode{2, false, 0, false});
  EXPECT_EQ(target[0], 9);
  EXPECT_EQ(target[3], 9);
}

}  // namespace
}  // namespace velmora
