// The 8-bit compositing routines of the software renderer: one per target kind
// (opaque or alpha), layer mode, source kind (opaque or alpha) and alpha (full or
// partial). Pixels are B, G, R, A bytes. Opaque targets keep their alpha byte except
// for the full-alpha opaque copy; alpha sources skip pixels whose alpha is 0.
#pragma once

#include <cstdint>

namespace velmora::blit {

struct TBlitRows {
  const std::uint8_t* source = nullptr;  // first source pixel
  std::int64_t sourcePitch = 0;          // bytes between source rows
  std::uint8_t* target = nullptr;        // first target pixel
  std::int64_t targetPitch = 0;
  int width = 0;   // pixels per row
  int height = 0;  // rows
};

struct TBlitMode {
  int layerMode = 0;         // 0 normal, 1 add, 2 multiply, 4 screen
  bool sourceAlpha = false;  // the source's alpha byte is meaningful
  int alpha = 255;           // the layer's alpha byte
  bool targetAlpha = false;  // the target's alpha byte is meaningful (format 2)
};

// Composes the rows with the routine chosen by mode; unknown layer modes draw nothing.
void compose(const TBlitRows& rows, const TBlitMode& mode);

// The same routine without vector code (the reference for the vector paths).
void composePortable(const TBlitRows& rows, const TBlitMode& mode);

// Turns the AVX2 routines on or off (they are on when the processor has AVX2); returns
// whether they are in use afterwards. Tests and benchmarks use it to compare the paths.
bool setAvx2Enabled(bool enabled);

// The name of the vector instruction set the routines use ("sse2", "avx2" or "portable").
const char* vectorPath();

}  // namespace velmora::blit
