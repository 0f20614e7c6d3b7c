// CBinaryStream: a growable write stream of chunks that becomes one CMemory, and a read
// stream over a CMemory. Writes never move bytes already written (a full chunk is
// followed by a new, larger one); reads copy all requested bytes or none. Values pass
// in the processor's byte order (little-endian).
#pragma once

#include <list>
#include <memory>
#include <type_traits>

#include "core/CMemory.h"

namespace velmora {

class CBinaryStream {
 public:
  explicit CBinaryStream(int minimumChunkSize = 1024);
  virtual ~CBinaryStream() = default;

  // Appends count bytes.
  void write(const void* bytes, int count);
  // All bytes written, as one CMemory that also becomes the memory to read; nullptr
  // when nothing was written.
  std::shared_ptr<CMemory> toMemory();
  // Drops every chunk and reads memory from its start.
  void attach(std::shared_ptr<CMemory> memory);
  // Copies count bytes at the position and advances it, only when that many remain;
  // returns true (and copies nothing) otherwise.
  bool read(void* bytes, int count);
  // Moves the read position; true when it lies outside the memory.
  bool seek(int position);

  int position() const { return m_position; }
  // Bytes in the memory being read.
  int size() const { return m_memory ? m_memory->size() : 0; }
  const std::shared_ptr<CMemory>& memory() const { return m_memory; }

  template <typename T>
  void writeValue(const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "raw values only");
    write(&value, static_cast<int>(sizeof value));
  }
  // Leaves value unchanged when too few bytes remain; returns true then.
  template <typename T>
  bool readValue(T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "raw values only");
    return read(&value, static_cast<int>(sizeof value));
  }

 private:
  void appendChunk(int count);

  std::list<std::shared_ptr<CMemory>> m_chunks;
  std::shared_ptr<CMemory> m_memory;
  int m_minimumChunkSize;
  int m_position = 0;
  int m_used = 0;
  int m_free = 0;
};

}  // namespace velmora
