// Chunked writing and bounded reading of CBinaryStream.
#include "core/CBinaryStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace velmora {

// A minimum below 1 is raised to 1, so a new chunk always has room for at least one byte.
CBinaryStream::CBinaryStream(int minimumChunkSize) : m_minimumChunkSize(std::max(minimumChunkSize, 1)) {}

// After a chunk fills, m_used is that chunk's full size. For example, with a minimum of 1024, a
// full 1024-byte chunk and a 10-byte write, the next chunk is max(2048, 10, 1024) = 2048 bytes.
// Capping at INT_MAX keeps the capacity an int.
void CBinaryStream::appendChunk(int count) {
  // Doubling the last chunk keeps the number of chunks logarithmic in the total.
  const long long doubled = 2LL * m_used;
  const long long capacity =
      std::min<long long>(std::max<long long>({doubled, count, m_minimumChunkSize}), INT_MAX);
  m_chunks.push_back(std::make_shared<CMemory>(static_cast<int>(capacity)));
  m_used = 0;
  m_free = static_cast<int>(capacity);
}

void CBinaryStream::write(const void* bytes, int count) {
  // A write that would push the position past INT_MAX is dropped whole, so no partial bytes are
  // appended.
  if (bytes == nullptr || count <= 0 || m_position > INT_MAX - count) return;
  const auto* source = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    // Passing the remaining count lets one large write fit into a single new chunk.
    if (m_free == 0) appendChunk(count);
    const int part = std::min(count, m_free);
    std::memcpy(m_chunks.back()->data() + m_used, source, static_cast<std::size_t>(part));
    source += part;
    count -= part;
    m_position += part;
    m_used += part;
    m_free -= part;
  }
}

std::shared_ptr<CMemory> CBinaryStream::toMemory() {
  if (m_chunks.empty()) return nullptr;
  // Only the last chunk is partly used, because earlier ones were filled before a new one was
  // appended. Setting m_free to 0 makes a later write start a fresh chunk instead of writing into
  // the truncated one.
  m_chunks.back()->truncate(m_used);
  m_free = 0;
  long long total = 0;
  for (const auto& chunk : m_chunks) total += chunk->size();
  auto memory = std::make_shared<CMemory>(static_cast<int>(total));
  std::uint8_t* target = memory->data();
  for (const auto& chunk : m_chunks) {
    // data() is nullptr for an empty chunk, so such chunks are skipped rather than passed to
    // memcpy.
    if (chunk->size() == 0) continue;
    std::memcpy(target, chunk->data(), static_cast<std::size_t>(chunk->size()));
    target += chunk->size();
  }
  // m_position is not reset here; it still equals the bytes written, so a read from the start
  // needs seek(0) first.
  m_memory = memory;
  return memory;
}

void CBinaryStream::attach(std::shared_ptr<CMemory> memory) {
  m_chunks.clear();
  m_memory = std::move(memory);
  m_position = 0;
  m_used = 0;
  m_free = 0;
}

bool CBinaryStream::read(void* bytes, int count) {
  if (count < 0 || !m_memory || (count > 0 && bytes == nullptr)) return true;
  // The sum is taken in long long so that position plus count cannot overflow int.
  if (static_cast<long long>(m_position) + count > m_memory->size()) return true;
  if (count > 0) std::memcpy(bytes, m_memory->data() + m_position, static_cast<std::size_t>(count));
  m_position += count;
  return false;
}

bool CBinaryStream::seek(int position) {
  // A position equal to size() is accepted, which puts the stream at its end.
  if (position < 0 || position > size()) return true;
  m_position = position;
  return false;
}

}  // namespace velmora
