// Large blocks: an anonymous mapping aligned to the huge-page size with MADV_HUGEPAGE
// (the kernel's transparent huge pages are commonly in "madvise" mode); small ones and
// every block of a sanitizer build: calloc.
#include "platform/PixelMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "platform/SanitizedHeap.h"

namespace velmora::platform {

namespace {
constexpr std::size_t kHugePage = kHugePageSize;
// From this size on a block is mapped on its own.
constexpr std::size_t kMappedFrom = std::size_t(1) << 20;

bool isMapped(std::size_t bytes) {
#ifdef VELMORA_SANITIZED_HEAP
  (void)bytes;
  return false;
#else
  return bytes >= kMappedFrom;
#endif
}

constexpr std::size_t kPage = 4096;

// Whole huge pages when that adds at most an eighth to the block (a frame buffer), else
// whole small pages: rounding a block just over a huge page up to two would nearly
// double its memory once it is touched.
std::size_t mappedLength(std::size_t bytes) {
  const std::size_t huge = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (huge >= bytes && (huge - bytes) <= bytes / 8) return huge;
  return (bytes + kPage - 1) / kPage * kPage;
}
}  // namespace

void* mapZeroed(std::size_t bytes) {
  const std::size_t length = mappedLength(bytes);
  if (bytes == 0 || length < bytes || length + kHugePage < length) return nullptr;
  // One huge page more than needed, so that an aligned start can be cut out of it.
  void* mapped =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  void* block = reinterpret_cast<void*>(aligned);
  // Only the whole huge pages are offered; only advice: without them all still works.
  const std::size_t hugePart = length / kHugePage * kHugePage;
  if (hugePart > 0) madvise(block, hugePart, MADV_HUGEPAGE);
  return block;
}

void unmapZeroed(void* block, std::size_t bytes) noexcept {
  if (block != nullptr) munmap(block, mappedLength(bytes));
}

void* allocateZeroed(std::size_t bytes) {
  return isMapped(bytes) ? mapZeroed(bytes) : std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void releaseZeroed(void* block, std::size_t bytes) noexcept {
  if (isMapped(bytes))
    unmapZeroed(block, bytes);
  else
    std::free(block);
}

}  // namespace velmora::platform
