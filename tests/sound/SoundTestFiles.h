// Helpers of the sound tests: fixture paths, whole-file reads, WAVE files built in
// memory, and decoding a source to its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "file/CFile.h"
#include "sound/ISound.h"

namespace velmora::soundtest {

inline std::string fixture(const std::string& name) {
  return std::string(VELMORA_TEST_DATA) + "/" + name;
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// The data chunk of a fixture WAVE as stored (the fixtures have a 44-byte header).
inline std::string waveData(const std::string& path) {
  return readBytes(path).substr(44);
}

// A WAVE file with the given header fields and data (fields as stored, unchecked).
struct WaveSpec {
  int tag = 1;
  int channels = 1;
  std::uint32_t rate = 8000;
  int bits = 16;
  std::uint32_t averageBytes = 0;  // 0: consistent with the rest
  int blockAlign = 0;              // 0: consistent with the rest
  std::string data;
  std::uint32_t dataLength = 0xFFFFFFFF;  // as written in the header; default: data.size()
  std::string before;                     // chunks placed before "fmt "
};

inline std::string makeWave(const WaveSpec& spec) {
  const int block = spec.blockAlign ? spec.blockAlign : spec.channels * spec.bits / 8;
  const std::uint32_t average = spec.averageBytes ? spec.averageBytes : spec.rate * std::uint32_t(block);
  std::string fmt = le(spec.tag, 2) + le(spec.channels, 2) + le(spec.rate, 4) + le(average, 4) +
                    le(block, 2) + le(spec.bits, 2);
  const std::uint32_t dataLength =
      spec.dataLength == 0xFFFFFFFF ? static_cast<std::uint32_t>(spec.data.size()) : spec.dataLength;
  std::string body = "WAVE" + spec.before + "fmt " + le(16, 4) + fmt + "data" + le(dataLength, 4) + spec.data;
  return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

inline std::shared_ptr<CFile> openFile(const std::string& path) {
  auto file = std::make_shared<CFile>();
  return file->open(path.c_str()) ? nullptr : file;
}

// Everything the source delivers, read in pieces of the given size.
inline std::string readToEnd(ISound& sound, int piece = 4096, std::size_t limit = 1 << 24) {
  std::string out;
  std::string buffer(static_cast<std::size_t>(piece), '\0');
  for (;;) {
    const int got = sound.read(&buffer[0], piece);
    if (got <= 0) break;
    out.append(buffer, 0, static_cast<std::size_t>(got));
    if (out.size() > limit) break;
  }
  return out;
}

// Compares PCM without printing it: the sizes and the first differing byte.
inline ::testing::AssertionResult samePcm(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << at;
}

// A fresh folder under the build tree for one test.
inline std::string scratchFolder(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(VELMORA_BINARY_DIR) / "sound-test" / name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

}  // namespace velmora::soundtest
