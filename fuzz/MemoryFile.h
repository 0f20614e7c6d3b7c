// A file factory over one buffer of fuzz input: every name opens the same bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "file/CFile.h"

namespace velmora {

// Reads from a buffer it only points to and does not own, so the fuzz input must outlive every
// instance. Each instance keeps its own read position.
class FuzzMemoryFile : public CFile {
 public:
  FuzzMemoryFile(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(long(size)) {}
  // Returns false on success, as with the other open overrides. Any non-null name opens the same
  // bytes and rewinds to the start, while a null name leaves the file closed.
  bool open(const char* name) override {
    m_open = name != nullptr;
    m_position = 0;
    m_name = name != nullptr ? name : "";
    return !m_open;
  }
  int read(void* buffer, unsigned count) override {
    // seek does not bound the position, so reads return 0 whenever it lies outside [0, size)
    // instead of copying.
    if (!m_open || m_position < 0 || m_position >= m_size) return 0;
    const long n = std::min<long>(long(count), m_size - m_position);
    std::memcpy(buffer, m_data + m_position, std::size_t(n));
    m_position += n;
    return int(n);
  }
  int seek(int offset, int origin) override {
    if (!m_open) return -1;
    // Origin 0 is the start, 1 the current position and any other value the end. For example, with
    // size 10, seek(-3, 2) gives position 7.
    m_position = (origin == 0 ? 0 : origin == 1 ? m_position : m_size) + offset;
    return 0;
  }
  int tell() override { return m_open ? int(m_position) : -1; }
  int size() override { return m_open ? int(m_size) : -1; }
  int close() override {
    m_open = false;
    return 0;
  }
  bool isOpen() const override { return m_open; }

 private:
  const std::uint8_t* m_data;
  long m_size;
  long m_position = 0;
  bool m_open = false;
};

class FuzzMemoryFactory : public CFileFactory {
 public:
  FuzzMemoryFactory(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  // Each create returns a fresh file with its own position over the same bytes.
  std::shared_ptr<CFile> create() override { return std::make_shared<FuzzMemoryFile>(m_data, m_size); }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
};

}  // namespace velmora
