// Fuzz target: JPEG decoding, alone and as its own alpha plane (the video-frame path).
#include <cstddef>
#include <cstdint>

#include "FuzzSurface.h"
#include "render/CJpg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static velmora::CJpg jpg;
  velmora::FuzzSurface surface;
  jpg.decodeJpeg(surface, data, size);
  velmora::FuzzSurface withAlpha;
  jpg.decodeJpeg(withAlpha, data, size, data, size);
  return 0;
}
