// RandomAccessFile: a regular file opened once for reads at explicit offsets. Reads
// never move a shared position, so any number of threads may read one object at once.
// Pack archives keep one per archive or patch volume, so opening an archived entry
// costs no file-system call at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora::platform {

class RandomAccessFile {
 public:
  // Opens an existing regular file by engine name (case-insensitive fallback as for
  // every read); nullptr on failure.
  static std::shared_ptr<RandomAccessFile> open(const std::string& name, int charset);
  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  // The length when the file was opened.
  std::uint64_t size() const { return m_size; }
  // Reads up to count bytes at offset; returns the number read (0 at the end), or -1.
  long long readAt(std::uint64_t offset, void* buffer, std::size_t count) const;

 private:
  RandomAccessFile(int descriptor, std::uint64_t size) : m_descriptor(descriptor), m_size(size) {}

  int m_descriptor;
  std::uint64_t m_size;
};

}  // namespace velmora::platform
