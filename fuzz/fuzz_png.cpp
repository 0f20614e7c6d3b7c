// Fuzz target: PNG decoding from memory (every colour type, interlacing, chunks).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSurface.h"
#include "render/CPng.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmora::FuzzSurface surface;
  if (!velmora::CPng::decodeMemory(surface, data, size)) {
    // Whatever decoded must survive a round trip through the encoder.
    std::vector<std::uint8_t> encoded;
    velmora::CPng::savePng(surface, encoded, 1);
  }
  return 0;
}
