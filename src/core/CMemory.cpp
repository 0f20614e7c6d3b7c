// Shared byte buffers and clamped views into them.
#include "core/CMemory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora {

CMemory::CMemory(int size) {
  // A size of 0 or less leaves no buffer, and data() then returns nullptr.
  if (size <= 0) return;
  m_buffer = std::make_shared<Buffer>(static_cast<std::size_t>(size));
  m_size = size;
}

// A null byte pointer gives an empty memory whatever size is passed.
CMemory::CMemory(const void* bytes, int size) : CMemory(bytes != nullptr ? size : 0) {
  if (m_size > 0) std::memcpy(m_buffer->data(), bytes, static_cast<std::size_t>(m_size));
}

CMemory::CMemory(std::shared_ptr<Buffer> buffer, int offset, int size) : m_buffer(std::move(buffer)) {
  const auto capacity = static_cast<long long>(m_buffer ? m_buffer->size() : 0);
  // The clamping is done in long long. For example, a 10-byte buffer with offset 8 and size 5
  // gives start 8 and length 2.
  const long long start = std::clamp<long long>(offset, 0, capacity);
  const long long length = std::clamp<long long>(size, 0, capacity - start);
  m_offset = static_cast<int>(start);
  m_size = static_cast<int>(length);
}

void CMemory::truncate(int size) {
  // The upper bound is the current size, so the view never grows, and a negative size becomes 0.
  m_size = std::clamp(size, 0, m_size);
}

CMemory CMemory::subMemory(int offset, int size) const {
  // The offset is relative to this view; the buffer constructor then clamps the result again
  // against the whole buffer.
  const int start = std::clamp(offset, 0, m_size);
  const int length = std::clamp(size, 0, m_size - start);
  return CMemory(m_buffer, m_offset + start, length);
}

}  // namespace velmora
