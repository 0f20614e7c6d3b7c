// Helpers shared by the image loader tests: fixture bytes, temporary files, a surface
// that records what it was asked to allocate, and PNG chunk building.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "render/CSurface.h"

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

inline std::string fixturePath(const std::string& name) {
  return std::string(VELMORA_TEST_DATA) + "/" + name;
}

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline Bytes fixture(const std::string& name) {
  return readBytes(fixturePath(name));
}

// A folder of files written by one test, removed with it.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    m_path = std::filesystem::temp_directory_path() /
             ("velmora-images-" + std::to_string(std::random_device()()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string write(const std::string& name, const Bytes& bytes) const {
    const std::filesystem::path path = m_path / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
  }

 private:
  std::filesystem::path m_path;
};

// Records the largest buffer a loader asked for, to show hostile headers allocate nothing.
class RecordingSurface : public CSurface {
 public:
  bool createPixels(int width, int height, int format, int flag) override {
    ++createCalls;
    largestRequest =
        std::max(largestRequest, std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0)) *
                                     (format == FORMAT_GREY ? 1u : 4u));
    return CSurface::createPixels(width, height, format, flag);
  }
  int createCalls = 0;
  std::uint64_t largestRequest = 0;
};

inline void putBigEndian32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// One PNG chunk with its length and CRC.
inline Bytes pngChunk(const std::string& type, const Bytes& data) {
  Bytes out;
  putBigEndian32(out, std::uint32_t(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  putBigEndian32(out, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
  return out;
}

inline Bytes pngSignature() {
  return {137, 80, 78, 71, 13, 10, 26, 10};
}

}  // namespace velmora::test
