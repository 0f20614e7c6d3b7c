// Chunked writing, toMemory, attach and bounded reads of CBinaryStream; CMemory views.
#include "core/CBinaryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace velmora {
namespace {

// Builds count bytes starting at first and rising by one; the uint8_t values wrap past 255, so
// sequence(2000, 7) runs 7, 8, …, 255, 0, 1, … again.
std::vector<std::uint8_t> sequence(int count, int first) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
  std::iota(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(first));
  return bytes;
}

// Two 4-byte writes and a 2000-byte write must come back joined in order as one 2008-byte block,
// and memory() must then return the very object toMemory() made.
TEST(CBinaryStreamTest, WritesAcrossChunksInOrder) {
  CBinaryStream stream;
  const auto a = sequence(4, 0), b = sequence(4, 100), c = sequence(2000, 7);
  stream.write(a.data(), 4);
  stream.write(b.data(), 4);
  stream.write(c.data(), 2000);
  EXPECT_EQ(stream.position(), 2008);
  const auto memory = stream.toMemory();
  ASSERT_NE(memory, nullptr);
  ASSERT_EQ(memory->size(), 2008);
  std::vector<std::uint8_t> expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  expected.insert(expected.end(), c.begin(), c.end());
  EXPECT_EQ(std::vector<std::uint8_t>(memory->data(), memory->data() + memory->size()), expected);
  EXPECT_EQ(stream.memory(), memory);
}

TEST(CBinaryStreamTest, ManySmallWritesAndLaterWritesAfterToMemory) {
  // With the constructor argument 3, a thousand 2-byte writes still make 2000 bytes, and a write
  // after toMemory() extends the same data to 2000 + 4 = 2004.
  CBinaryStream stream(3);
  for (int i = 0; i < 1000; ++i) stream.writeValue(static_cast<std::uint16_t>(i));
  ASSERT_EQ(stream.toMemory()->size(), 2000);
  stream.writeValue(std::uint32_t{0xA1B2C3D4});
  const auto memory = stream.toMemory();
  ASSERT_EQ(memory->size(), 2004);
  CBinaryStream reader;
  reader.attach(memory);
  for (int i = 0; i < 1000; ++i) {
    std::uint16_t value = 0;
    // readValue returns false on success, so each ASSERT_FALSE means the value was read.
    ASSERT_FALSE(reader.readValue(value));
    ASSERT_EQ(value, i);
  }
  std::uint32_t last = 0;
  EXPECT_FALSE(reader.readValue(last));
  EXPECT_EQ(last, 0xA1B2C3D4u);
  // Little-endian in memory.
  EXPECT_EQ(memory->data()[2000], 0xD4);
}

// Seven bytes: the first 4-byte read moves to 4; the second needs 4 but only 3 remain, so it
// fails, leaves value from the first read and keeps the position at 4.
TEST(CBinaryStreamTest, ShortReadCopiesNothing) {
  const auto bytes = sequence(7, 1);
  CBinaryStream stream;
  stream.attach(std::make_shared<CMemory>(bytes.data(), 7));
  std::uint32_t value = 0xFFFFFFFF;
  EXPECT_FALSE(stream.readValue(value));
  EXPECT_EQ(stream.position(), 4);
  EXPECT_TRUE(stream.readValue(value));  // 3 bytes remain
  EXPECT_EQ(value, 0x04030201u);
  EXPECT_EQ(stream.position(), 4);
  std::uint8_t rest[3] = {};
  // The 3-byte read takes bytes 5, 6 and 7 and reaches the end at 7, so a 1-byte read and a
  // negative length both fail; seek(2) works, while seek(8) past the size and seek(-1) fail and
  // leave the position at 2.
  EXPECT_FALSE(stream.read(rest, 3));
  EXPECT_EQ(rest[2], 7);
  EXPECT_TRUE(stream.read(rest, 1));
  EXPECT_TRUE(stream.read(rest, -1));
  EXPECT_FALSE(stream.seek(2));
  EXPECT_TRUE(stream.seek(8));
  EXPECT_TRUE(stream.seek(-1));
  EXPECT_EQ(stream.position(), 2);
}

// A null source and a zero length both add nothing, so toMemory() stays null, and reads fail
// whether nothing or a null block is attached.
TEST(CBinaryStreamTest, EmptyStreamsAndDetachedReads) {
  CBinaryStream stream;
  EXPECT_EQ(stream.toMemory(), nullptr);
  stream.write(nullptr, 5);
  stream.write("x", 0);
  EXPECT_EQ(stream.toMemory(), nullptr);
  char byte = 0;
  EXPECT_TRUE(stream.read(&byte, 1));
  stream.attach(nullptr);
  EXPECT_TRUE(stream.read(&byte, 1));
  EXPECT_EQ(stream.size(), 0);
}

TEST(CMemoryTest, ViewsShareTheBufferAndStayInside) {
  const auto bytes = sequence(10, 0);
  const CMemory whole(bytes.data(), 10);
  const CMemory copy = whole;
  EXPECT_EQ(copy.buffer(), whole.buffer());
  // Views keep offsets into the shared buffer and are clipped to it: part.subMemory(2, 100) starts
  // at 3 + 2 = 5 and keeps only the 4 - 2 = 2 bytes left, so its second byte is 6.
  const CMemory part = whole.subMemory(3, 4);
  EXPECT_EQ(part.offset(), 3);
  EXPECT_EQ(part.size(), 4);
  EXPECT_EQ(part.data()[0], 3);
  const CMemory tail = part.subMemory(2, 100);
  EXPECT_EQ(tail.size(), 2);
  EXPECT_EQ(tail.data()[1], 6);
  // An offset past the end gives an empty view, and a negative offset reads from byte 0.
  EXPECT_EQ(whole.subMemory(20, 5).size(), 0);
  EXPECT_EQ(whole.subMemory(-5, 3).data()[0], 0);
  // Offset 8 in a 10-byte buffer leaves 10 - 8 = 2 bytes, whatever size is asked for.
  const CMemory outside(whole.buffer(), 8, 1000);
  EXPECT_EQ(outside.size(), 2);
  EXPECT_EQ(CMemory(-4).size(), 0);
  EXPECT_EQ(CMemory(-4).data(), nullptr);
  // truncate only shrinks: asking for 20 on 8 bytes keeps 8.
  CMemory shrinking(8);
  shrinking.truncate(20);
  EXPECT_EQ(shrinking.size(), 8);
  shrinking.truncate(3);
  EXPECT_EQ(shrinking.size(), 3);
}

}  // namespace
}  // namespace velmora
