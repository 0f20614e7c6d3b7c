// Fuzz target: the pack archive reader (start offset, header, index of every version).
// Whatever it accepts must describe entries that lie inside the bytes it was given.
#include <cstdint>
#include <cstring>

#include "file/CPackIndex.h"

namespace {

class MemorySource : public velmora::CPackIndex::ISource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint64_t size() override { return m_size; }
  bool readAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > m_size || count > m_size - offset) return true;
    if (count != 0) std::memcpy(buffer, m_data + offset, count);
    return false;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemorySource source(data, size);
  velmora::CPackFile::CPackFileInfo info;
  info.name = "fuzz.pfs";
  if (velmora::CPackIndex::read(source, info)) return 0;
  for (const auto& [name, entry] : info.entries) {
    if (entry.volume != info.name || entry.offset > size || entry.size > size - entry.offset)
      __builtin_trap();
    // Unscramble a copy the way reads do, starting mid-key.
    std::uint8_t buffer[64];
    const std::size_t count = entry.size < sizeof buffer ? entry.size : sizeof buffer;
    std::memcpy(buffer, data + entry.offset, count);
    velmora::CPackIndex::scramble(buffer, count, info.key, entry.offset);
  }
  return 0;
}
