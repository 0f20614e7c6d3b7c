// Fuzz target: PSD merged-image decoding, raw and PackBits, with and without unmatte.
#include <cstddef>
#include <cstdint>

#include "FuzzSurface.h"
#include "render/CPsdLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmora::FuzzSurface surface;
  const velmora::CPsdLoader loader(size % 2 == 0);
  loader.decodeMemory(surface, data, size);
  return 0;
}
