// madvise(MADV_HUGEPAGE) on the 2 MB-aligned part of a range (transparent huge pages),
// and the heap reservation built on it for the C library's allocator.
//
// The reservation uses only the allocator's documented controls: M_TOP_PAD makes the
// next growth of the heap take the whole reservation in one step, a few probe blocks
// make that growth happen now, and the new end of the heap is advised before anything
// but the probes has touched it. The probes go back to the heap at once.
#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "platform/SanitizedHeap.h"

#if defined(__GLIBC__) && !defined(VELMORA_SANITIZED_HEAP) && defined(MADV_HUGEPAGE)
#define VELMORA_GLIBC_HEAP 1
#include <malloc.h>
#endif

namespace velmora::platform {

namespace {
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
}  // namespace

void adviseLargePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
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

#ifdef VELMORA_GLIBC_HEAP
namespace {
// The allocator's own default for M_TOP_PAD.
constexpr int kDefaultTopPad = 128 * 1024;
// Probe blocks stay well under the smallest threshold at which the allocator maps a
// block on its own instead of taking it from the heap.
constexpr std::size_t kProbeBytes = 32 * 1024;
constexpr std::size_t kMostProbes = 256;

// Setting M_TOP_PAD also ends the allocator's habit of raising its mmap and trim
// thresholds as big blocks come and go, which would leave them at the small start
// values for good. Fix them once where that habit would take them in a long-running
// program, so that file buffers of a few megabytes keep reusing warm heap memory.
void fixHeapThresholds() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
  });
}

char* heapEnd() {
  return static_cast<char*>(sbrk(0));
}

// Allocates probe blocks until the heap's end moves, then frees them. Returns where the
// untouched free top of the heap begins: the old end when the heap grew, else just past
// the highest probe (the top had room enough for every probe); nullptr when no probe
// could be placed.
char* growHeap() {
  char* const before = heapEnd();
  std::array<void*, kMostProbes> probes{};
  std::size_t count = 0;
  char* highest = nullptr;
  while (count < probes.size() && heapEnd() == before) {
    void* probe = std::malloc(kProbeBytes);
    if (probe == nullptr) break;
    probes[count++] = probe;
    char* const probeEnd = static_cast<char*>(probe) + kProbeBytes;
    if (probeEnd <= before && (highest == nullptr || probeEnd > highest)) highest = probeEnd;
  }
  const bool grew = heapEnd() != before;
  while (count > 0) std::free(probes[--count]);
  return grew ? before : highest;
}

// The fill begins at the start of the heap's free top, below the first large-page
// boundary of the fresh memory: that stretch (up to 2 MB) would be faulted in page by
// page, which in virtual machines costs more than the parse that fills it. A filler
// block from the start of the top to the boundary moves the fill onto large pages; its
// own pages are never touched. Returns the filler, or nullptr when none was needed or
// the allocator did not take it from the top.
void* fillUpToLargePage(char* freshFrom) {
  const auto boundary = (reinterpret_cast<std::uintptr_t>(freshFrom) + kLargePage - 1) & ~(kLargePage - 1);
  // The probes went back into the top, so a probe now comes from where the top begins.
  void* const probe = std::malloc(kProbeBytes);
  if (probe == nullptr) return nullptr;
  const auto topStart = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  if (topStart >= boundary) return nullptr;
  void* const filler = std::malloc(boundary - topStart);
  if (filler == nullptr) return nullptr;
  // Kept only when the next block of that size now begins on the boundary.
  void* const next = std::malloc(kProbeBytes);
  const auto nextStart = reinterpret_cast<std::uintptr_t>(next);
  const bool onBoundary = next != nullptr && nextStart >= boundary && nextStart - boundary < 64;
  std::free(next);
  if (onBoundary) return filler;
  std::free(filler);
  return nullptr;
}

// Reservations do not nest: an inner one (a parse inside a load that reserved for both)
// leaves the outer one in charge.
thread_local bool t_reserving = false;
}  // namespace

LargePageHeapReservation::LargePageHeapReservation(std::size_t bytes) {
  if (bytes < kWorthwhileBytes || t_reserving) return;
  fixHeapThresholds();
  // Two large pages more: the fill starts at the first large-page boundary of the fresh
  // memory, and the last, partial large page at the heap's end gets small pages.
  const std::size_t padded = bytes + 2 * kLargePage;
  const std::size_t pad =
      padded < static_cast<std::size_t>(INT_MAX) ? padded : static_cast<std::size_t>(INT_MAX);
  mallopt(M_TOP_PAD, static_cast<int>(pad));
  char* const freshFrom = growHeap();
  char* const end = heapEnd();
  if (freshFrom == nullptr || freshFrom >= end) {
    mallopt(M_TOP_PAD, kDefaultTopPad);
    return;
  }
  adviseLargePages(freshFrom, static_cast<std::size_t>(end - freshFrom));
  m_filler = fillUpToLargePage(freshFrom);
  m_prepared = true;
  t_reserving = true;
}

LargePageHeapReservation::~LargePageHeapReservation() {
  if (!m_prepared) return;
  std::free(m_filler);
  // Until now a free that shrinks the heap would have kept the whole pad.
  mallopt(M_TOP_PAD, kDefaultTopPad);
  t_reserving = false;
}
#else
LargePageHeapReservation::LargePageHeapReservation(std::size_t bytes) {
  (void)bytes;
}

LargePageHeapReservation::~LargePageHeapReservation() = default;
#endif

}  // namespace velmora::platform
