// CMemory: a view (offset and size) into a shared byte buffer. Copies share the buffer;
// a view never reaches outside its buffer, whatever offset and size it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CMemory {
 public:
  using Buffer = std::vector<std::uint8_t>;

  CMemory() = default;
  // A new zero-filled buffer of size bytes (none for a negative size).
  explicit CMemory(int size);
  // A new buffer holding a copy of the bytes.
  CMemory(const void* bytes, int size);
  // A view into an existing buffer, clamped to it.
  CMemory(std::shared_ptr<Buffer> buffer, int offset, int size);
  virtual ~CMemory() = default;

  std::uint8_t* data() { return m_size > 0 ? m_buffer->data() + m_offset : nullptr; }
  const std::uint8_t* data() const { return m_size > 0 ? m_buffer->data() + m_offset : nullptr; }
  int size() const { return m_size; }
  int offset() const { return m_offset; }
  bool empty() const { return m_size == 0; }
  const std::shared_ptr<Buffer>& buffer() const { return m_buffer; }

  // Shrinks the view to its first size bytes (never grows it).
  void truncate(int size);
  // A view of part of this one, sharing the buffer and clamped to this view.
  CMemory subMemory(int offset, int size) const;

 private:
  std::shared_ptr<Buffer> m_buffer;
  int m_offset = 0;
  int m_size = 0;
};

}  // namespace velmora
