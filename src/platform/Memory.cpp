// madvise(MADV_HUGEPAGE) on the 2 MB-aligned part of a range (transparent huge pages).
#include "platform/Memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmora::platform {

void adviseLargePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  if (data == nullptr || bytes > UINTPTR_MAX - begin) return;
  const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
  // A refusal (no huge-page support) leaves the range as it was, which is fine.
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace velmora::platform
