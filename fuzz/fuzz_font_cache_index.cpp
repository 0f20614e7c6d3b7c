// Fuzz target: the "index.dat" reader of saved glyph caches. What reads must write back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/FontCacheIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<velmora::FontCacheIndexEntry> entries;
  std::string error;
  if (velmora::readFontCacheIndex(data, size, entries, error)) return 0;
  const std::vector<std::uint8_t> written = velmora::writeFontCacheIndex(entries);
  if (written != std::vector<std::uint8_t>(data, data + size)) std::abort();
  return 0;
}
