// Zero-filled pixel blocks: both the heap path and the huge-page mapping read as zero,
// can be written end to end and go back without complaint; containers sized through the
// allocator start zeroed.
#include "platform/PixelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora::platform {
namespace {

bool allZero(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(PixelMemoryTest, BlocksOfEverySizeReadAsZeroAndAreWritable) {
  for (std::size_t bytes :
       {std::size_t(1), std::size_t(4096), std::size_t(1280 * 720 * 4), kHugePageSize * 2}) {
    auto* block = static_cast<std::uint8_t*>(allocateZeroed(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_TRUE(allZero(block, bytes)) << bytes;
    std::memset(block, 0xAB, bytes);
    EXPECT_EQ(block[bytes - 1], 0xAB);
    releaseZeroed(block, bytes);
  }
}

TEST(PixelMemoryTest, MappedBlocksAreAlignedToHugePages) {
  const std::size_t bytes = 1280 * 720 * 4 + 1;  // not a whole number of huge pages
  auto* block = static_cast<std::uint8_t*>(mapZeroed(bytes));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePageSize, 0u);
  EXPECT_TRUE(allZero(block, bytes));
  std::memset(block, 0x5A, bytes);
  EXPECT_EQ(block[0], 0x5A);
  EXPECT_EQ(block[bytes - 1], 0x5A);
  unmapZeroed(block, bytes);
  EXPECT_EQ(mapZeroed(0), nullptr);
  EXPECT_EQ(mapZeroed(static_cast<std::size_t>(-1)), nullptr);
}

TEST(PixelMemoryTest, ResizedContainersStartZeroedAgainAfterUse) {
  std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> pixels;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> fresh;
    fresh.resize(640 * 480 * 4);
    EXPECT_TRUE(allZero(fresh.data(), fresh.size())) << round;
    std::memset(fresh.data(), 0xFF, fresh.size());
    pixels.swap(fresh);
  }
  std::vector<std::uint32_t, ZeroedAllocator<std::uint32_t>> words(5, 7u);
  EXPECT_EQ(words[4], 7u);
}

}  // namespace
}  // namespace velmora::platform
