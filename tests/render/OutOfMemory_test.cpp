// Pictures that need more memory than is left fail like bad pictures; the process goes on.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../MemoryLimitedChild.h"
#include "render/CImageLoaders.h"
#include "render/CPng.h"
#include "render/CSurface.h"

namespace velmora {
namespace {

void appendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(size >> shift));
  const std::size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(0, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt));
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(crc >> shift));
}

// A valid RGBA PNG of width x height black pixels: a few hundred KB that honestly
// describe width x height x 4 bytes (well within deflate's ratio), so that no size
// check can refuse it up front.
std::vector<std::uint8_t> blackPng(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<std::uint8_t> header(13, 0);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  header[8] = 8;  // bit depth
  header[9] = 6;  // RGBA
  appendChunk(png, "IHDR", header);
  z_stream stream{};
  deflateInit(&stream, Z_BEST_SPEED);
  std::vector<std::uint8_t> row(1 + std::size_t(width) * 4, 0), compressed, out(1 << 16);
  for (std::uint32_t y = 0; y <= height; ++y) {
    stream.next_in = row.data();
    stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, y < height ? Z_NO_FLUSH : Z_FINISH);
      compressed.insert(compressed.end(), out.data(), out.data() + (out.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  appendChunk(png, "IDAT", compressed);
  appendChunk(png, "IEND", {});
  return png;
}

TEST(OutOfMemory, AnImageLargerThanTheMemoryLeftFailsToLoad) {
  if (!test::kAddressSpaceLimitWorks) GTEST_SKIP() << "no address-space limit under the sanitizers";
  const std::vector<std::uint8_t> png = blackPng(4096, 4096);  // 64 MB of pixels
  const std::string ended = test::runWithMemoryHeadroom(std::size_t(32) << 20, [&] {
    CSurface surface;
    if (!surface.createPixels(4096, 4096, ISurface::FORMAT_ARGB, 0)) return 10;
    if (!CPng::decodeMemory(surface, png.data(), png.size())) return 11;
    // The surface is still usable for a picture that fits.
    return surface.createPixels(64, 64, ISurface::FORMAT_ARGB, 0) ? 12 : 0;
  });
  EXPECT_EQ(ended, "exit 0");

  // Without the limit the same file loads: the failure above was the memory.
  CSurface surface;
  ASSERT_FALSE(CPng::decodeMemory(surface, png.data(), png.size()));
  EXPECT_EQ(surface.getWidth(), 4096);
}

}  // namespace
}  // namespace velmora
