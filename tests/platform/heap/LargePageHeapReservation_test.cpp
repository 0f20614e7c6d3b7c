// The heap reservation on the C library's allocator: allocations after it land in heap
// memory offered large pages, and the heap shrinks back once the reservation is over.
// Built without sanitizers (see CMakeLists.txt), since they replace that allocator.
#include <gtest/gtest.h>

#include "platform/Memory.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::platform {
namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

char* heapEnd() {
  return static_cast<char*>(sbrk(0));
}

// The VmFlags of the mapping holding address, from /proc/self/smaps; "" if none does.
std::string mappingFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    std::uintptr_t first = 0;
    std::uintptr_t last = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> first >> dash >> last && dash == '-') {
      inside = first <= where && where < last;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

bool largePagesOnOffer() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return text.find("[never]") == std::string::npos && !text.empty();
}

TEST(LargePageHeapReservationTest, SmallFillsAreLeftToTheHeap) {
  const LargePageHeapReservation reservation(LargePageHeapReservation::kWorthwhileBytes - 1);
  EXPECT_FALSE(reservation.prepared());
}

#if defined(__GLIBC__)
// The fresh memory below its first large-page boundary would be faulted in page by page:
// the fill has to begin on the boundary. First of the tests that allocate, while the
// heap holds no freed blocks that the allocator could hand out instead.
TEST(LargePageHeapReservationTest, FillBeginsOnALargePage) {
  if (!largePagesOnOffer()) GTEST_SKIP() << "this system offers no transparent huge pages";
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  void* block = nullptr;
  {
    const LargePageHeapReservation reservation(16 * kMegabyte);
    ASSERT_TRUE(reservation.prepared());
    block = std::malloc(kMegabyte);
    // Only the allocator's bookkeeping lies between the boundary and the block.
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(block) % kLargePage, std::uintptr_t{64}) << block;
    EXPECT_NE(mappingFlags(block).find(" hg"), std::string::npos) << mappingFlags(block);
  }
  std::free(block);
  malloc_trim(0);  // the next test starts from a heap without a large free top
}

TEST(LargePageHeapReservationTest, AllocationsLandInAdvisedHeapThatShrinksAfterwards) {
  if (!largePagesOnOffer()) GTEST_SKIP() << "this system offers no transparent huge pages";
  constexpr std::size_t kReserved = 128 * kMegabyte;
  char* const before = heapEnd();
  std::vector<void*> blocks;
  void* big = nullptr;
  {
    const LargePageHeapReservation reservation(kReserved);
    ASSERT_TRUE(reservation.prepared());
    // The old free top counts towards the room.
    EXPECT_GE(static_cast<std::size_t>(heapEnd() - before), kReserved - kMegabyte);
    for (int i = 0; i < 40000; ++i) blocks.push_back(std::malloc(100));
    big = std::malloc(256 * 1024);  // below the mmap threshold: from the heap's top
    char* const last = static_cast<char*>(blocks.back());
    EXPECT_GE(last, before);
    EXPECT_LT(last, heapEnd());
    EXPECT_NE(mappingFlags(last).find(" hg"), std::string::npos) << mappingFlags(last);
    EXPECT_NE(mappingFlags(big).find(" hg"), std::string::npos) << mappingFlags(big);
  }
  for (void* block : blocks) std::free(block);
  // Freeing a big block next to the top lets the allocator give the unused pad back.
  std::free(big);
  EXPECT_LT(static_cast<std::size_t>(heapEnd() - before), kReserved / 2);
}

TEST(LargePageHeapReservationTest, AnInnerReservationLeavesTheOuterInCharge) {
  if (!largePagesOnOffer()) GTEST_SKIP() << "this system offers no transparent huge pages";
  {
    const LargePageHeapReservation outer(16 * kMegabyte);
    ASSERT_TRUE(outer.prepared());
    const LargePageHeapReservation inner(16 * kMegabyte);
    EXPECT_FALSE(inner.prepared());
  }
  const LargePageHeapReservation later(16 * kMegabyte);
  EXPECT_TRUE(later.prepared());
}
#endif

}  // namespace
}  // namespace velmora::platform
