// Fuzz target: the WAVE reader and the Ogg Vorbis opening path on arbitrary bytes, read
// to the end (with a rewind) the way a player reads them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "file/CFile.h"
#include "sound/CVorbis.h"
#include "sound/CWave.h"

namespace {

// A read-only file over the fuzzer's bytes; "_a" names find no companion.
class CMemoryFile : public velmora::CFile {
 public:
  CMemoryFile(const std::uint8_t* data, std::size_t size)
      : m_bytes(reinterpret_cast<const char*>(data), size) {}
  std::shared_ptr<velmora::CFile> clone(bool) const override { return std::make_shared<velmora::CFile>(); }
  bool open(const char*) override { return false; }
  int read(void* buffer, unsigned count) override {
    const std::size_t n = std::min<std::size_t>(count, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return static_cast<int>(n);
  }
  int seek(int offset, int origin) override {
    const long long base = origin == 0 ? 0 : origin == 1 ? static_cast<long long>(m_position) : size();
    const long long target = base + offset;
    if (target < 0 || target > size()) return -1;
    m_position = static_cast<std::size_t>(target);
    return 0;
  }
  int tell() override { return static_cast<int>(m_position); }
  int size() override { return static_cast<int>(m_bytes.size()); }
  int close() override { return 0; }
  bool isOpen() const override { return true; }

 private:
  std::string m_bytes;
  std::size_t m_position = 0;
};

void drain(velmora::ISound& sound) {
  char buffer[4096];
  // Bounded: a damaged header may claim far more than the bytes can hold.
  for (int round = 0; round < 2; ++round) {
    for (int pieces = 0; pieces < 256 && sound.read(buffer, sizeof buffer) > 0; ++pieces) {
    }
    sound.rewind();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1 << 20)) return 0;
  velmora::CWave wave;
  if (!wave.open(std::make_shared<CMemoryFile>(data, size))) drain(wave);
  velmora::CVorbis vorbis;
  if (!vorbis.open(std::make_shared<CMemoryFile>(data, size))) {
    vorbis.preload();
    drain(vorbis);
  }
  return 0;
}
