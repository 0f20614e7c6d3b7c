// Fuzz target: PSD merged-image decoding, raw and PackBits, with and without unmatte.
#include <cstddef>
#include <cstdint>

#include "render/CPsdLoader.h"
#include "render/CSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmora::CSurface surface;
  const velmora::CPsdLoader loader(size % 2 == 0);
  loader.decodeMemory(surface, data, size);
  return 0;
}
