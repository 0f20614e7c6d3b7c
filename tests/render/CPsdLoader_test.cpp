// PSD specifics beyond the fixture table: the unmatte option, refused headers,
// truncation, PackBits rows that overrun, and headers larger than the data.
#include "render/CPsdLoader.h"

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "file/CFile.h"

namespace velmora {
namespace {

using test::Bytes;

// Offsets inside the generated documents (26-byte header, then three sections).
constexpr std::size_t kChannels = 12, kHeight = 14, kWidth = 18, kDepth = 22, kMode = 24;
// The compression word follows the 26-byte header and the generated documents' three sections,
// which take 34 bytes between them, so it sits at offset 60.
constexpr std::size_t kCompression = 26 + 4 + 20 + 10;

// PSD fields are big-endian, so the high byte is written first.
void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = std::uint8_t(value >> 8);
  bytes[at + 1] = std::uint8_t(value);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, std::uint16_t(value >> 16));
  put16(bytes, at + 2, std::uint16_t(value));
}

TEST(CPsdLoaderTest, UnmatteOptionDecidesWhetherColoursAreRestored) {
  const Bytes document = test::fixture("psd/unmatte.psd");
  CSurface surface;
  ASSERT_FALSE(CPsdLoader().decodeMemory(surface, document.data(), document.size()));
  // Alpha 128: red 255 stays, red 128 becomes 1, green 0 becomes 0 (clamped), blue 255 stays.
  EXPECT_EQ(surface.getPixel(TPoint<int>(0, 0)), 0x80FFFF00u);
  EXPECT_EQ(surface.getPixel(TPoint<int>(1, 0)), 0x800100FFu);
  // With unmatting turned off, the stored red 0x80 at alpha 0x80 comes back unchanged.
  ASSERT_FALSE(CPsdLoader(false).decodeMemory(surface, document.data(), document.size()));
  EXPECT_EQ(surface.getPixel(TPoint<int>(1, 0)), 0x808000FFu);
}

TEST(CPsdLoaderTest, RefusesHeadersOutsideTheSupportedSubset) {
  const Bytes good = test::fixture("psd/raw3.psd");
  struct Case {
    const char* what;
    std::size_t at;
    int bytes;
    std::uint32_t value;
  };
  // Each case changes exactly one header field of an otherwise valid document; the signature case
  // adds one to the value's last byte.
  const Case cases[] = {
      {"signature", 0, 4, 0x38425053u + 1},
      {"2 channels", kChannels, 2, 2},
      {"5 channels", kChannels, 2, 5},
      {"depth 16", kDepth, 2, 16},
      {"CMYK mode", kMode, 2, 4},
      {"compression 2", kCompression, 2, 2},
      {"width 0", kWidth, 4, 0},
      {"height 0", kHeight, 4, 0},
  };
  CPsdLoader loader;
  CSurface surface;
  // The untouched document must decode first, so each later failure comes from its single changed
  // field.
  ASSERT_FALSE(loader.decodeMemory(surface, good.data(), good.size()));
  for (const Case& c : cases) {
    Bytes bad = good;
    // The case's byte count picks a 2-byte or a 4-byte big-endian write.
    c.bytes == 2 ? put16(bad, c.at, std::uint16_t(c.value)) : put32(bad, c.at, c.value);
    EXPECT_TRUE(loader.decodeMemory(surface, bad.data(), bad.size())) << c.what;
  }
  CFileFactory factory;
  EXPECT_TRUE(loader.load(surface, factory, test::fixturePath("png/rgb8.png")));
}

TEST(CPsdLoaderTest, EveryTruncationFails) {
  test::TempFolder folder;
  CPsdLoader loader;
  CFileFactory factory;
  for (const char* name : {"psd/raw4.psd", "psd/rle4.psd", "psd/rle_header128.psd"}) {
    const Bytes whole = test::fixture(name);
    for (std::size_t length = 0; length < whole.size(); ++length) {
      CSurface surface;
      // Every prefix shorter than the whole file fails in memory, and below, a disk copy missing
      // only its last byte also fails through the factory path.
      EXPECT_TRUE(loader.decodeMemory(surface, whole.data(), length)) << name << " cut at " << length;
    }
    CSurface surface;
    const Bytes cut(whole.begin(), whole.end() - 1);
    EXPECT_TRUE(loader.load(surface, factory, folder.write("cut.psd", cut)));
  }
}

TEST(CPsdLoaderTest, PackBitsRowsMustDecodeToExactlyTheWidth) {
  // rle_header128.psd: three rows of width 130, each stored as {128, 7, 0, 9}.
  const Bytes good = test::fixture("psd/rle_header128.psd");
  // The row byte-count table follows the 2-byte compression word, and its three 2-byte entries put
  // the first row's data 6 bytes later. In the good row {128, 7, 0, 9}, header 128 repeats 7 129
  // times and header 0 copies one literal byte, making 130.
  const std::size_t table = kCompression + 2, data = table + 6;
  struct Case {
    const char* what;
    Bytes row;
  };
  const Case cases[] = {
      {"run past the width", {128, 7, 1, 9}},      // 129 + 2 pixels
      {"literal past the width", {129, 7, 1, 9}},  // 128 + 2 pixels
      {"row ends short", {129, 7, 0, 9}},          // 128 + 1 pixels
      {"literal past its bytes", {128, 7, 5, 9}},  // wants 6 bytes, has 1
  };
  CPsdLoader loader;
  for (const Case& c : cases) {
    Bytes bad = good;
    // Only the first row's four bytes are overwritten; the other two rows stay valid.
    std::copy(c.row.begin(), c.row.end(), bad.begin() + long(data));
    CSurface surface;
    EXPECT_TRUE(loader.decodeMemory(surface, bad.data(), bad.size())) << c.what;
  }
  // A row count larger than the data that follows.
  Bytes overlong = good;
  // The first row's table entry claims 400 bytes, more than the rest of the file holds.
  put16(overlong, table, 400);
  CSurface surface;
  EXPECT_TRUE(loader.decodeMemory(surface, overlong.data(), overlong.size()));
}

TEST(CPsdLoaderTest, HugeDeclaredSizesFailBeforeAllocating) {
  for (const char* name : {"psd/raw3.psd", "psd/rle3.psd"}) {
    for (const auto& size :
         {std::pair<std::uint32_t, std::uint32_t>{30000, 30000}, {0x7FFFFFFF, 1}, {1, 0x7FFFFFFF}}) {
      Bytes hostile = test::fixture(name);
      put32(hostile, kWidth, size.first);
      put32(hostile, kHeight, size.second);
      test::RecordingSurface surface;
      EXPECT_TRUE(CPsdLoader().decodeMemory(surface, hostile.data(), hostile.size())) << name;
      EXPECT_EQ(surface.createCalls, 0) << name;
    }
  }
}

}  // namespace
}  // namespace velmora
