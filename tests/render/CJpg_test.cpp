// JPEG specifics beyond the fixture table: the alpha-plane rules, truncated and
// damaged data, and headers that declare more pixels than the file can hold.
#include "render/CJpg.h"

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "file/CFile.h"

namespace velmora {
namespace {

using test::Bytes;

// Offset of the first start-of-frame marker (baseline or progressive).
std::size_t findFrameHeader(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i;
  return std::string::npos;
}

Bytes withSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  const std::size_t frame = findFrameHeader(jpeg);
  jpeg[frame + 5] = std::uint8_t(height >> 8);
  jpeg[frame + 6] = std::uint8_t(height);
  jpeg[frame + 7] = std::uint8_t(width >> 8);
  jpeg[frame + 8] = std::uint8_t(width);
  return jpeg;
}

TEST(CJpgTest, RefusesDataThatIsNotJpeg) {
  CJpg jpg;
  CSurface surface;
  const Bytes png = test::fixture("png/rgb8.png");
  EXPECT_TRUE(jpg.decodeJpeg(surface, png.data(), png.size()));
  const std::uint8_t one[] = {0xFF};
  EXPECT_TRUE(jpg.decodeJpeg(surface, one, 1));
  EXPECT_TRUE(jpg.decodeJpeg(surface, nullptr, 0));
  CFileFactory factory;
  EXPECT_TRUE(jpg.load(surface, factory, test::fixturePath("png/rgb8.png")));
  EXPECT_TRUE(jpg.load(surface, factory, test::fixturePath("nothing.jpg")));
}

TEST(CJpgTest, AlphaPlaneRules) {
  CJpg jpg;
  const Bytes colour = test::fixture("jpg/alpha_colour.jpg");
  const Bytes mask = test::fixture("jpg/alpha_mask.jpg");
  const Bytes grey = test::fixture("jpg/grey.jpg");
  const Bytes odd = test::fixture("jpg/odd_size.jpg");
  const Bytes png = test::fixture("png/rgb8.png");
  CSurface surface;
  // A greyscale image cannot take an alpha plane.
  EXPECT_TRUE(jpg.decodeJpeg(surface, grey.data(), grey.size(), mask.data(), mask.size()));
  // The alpha plane must be a JPEG of the same size.
  EXPECT_TRUE(jpg.decodeJpeg(surface, colour.data(), colour.size(), png.data(), png.size()));
  EXPECT_TRUE(jpg.decodeJpeg(surface, odd.data(), odd.size(), mask.data(), mask.size()));
  // A colour alpha JPEG serves through its brightness.
  ASSERT_FALSE(jpg.decodeJpeg(surface, colour.data(), colour.size(), colour.data(), colour.size()));
  EXPECT_EQ(surface.getFormat(), ISurface::FORMAT_ARGB);
  // Without alpha the same decoder gives an opaque format 1 surface again.
  ASSERT_FALSE(jpg.decodeJpeg(surface, colour.data(), colour.size()));
  EXPECT_EQ(surface.getFormat(), ISurface::FORMAT_RGB);
  EXPECT_EQ(surface.getPixel(TPoint<int>(15, 15)) >> 24, 0xFFu);
}

TEST(CJpgTest, EveryTruncationFails) {
  CJpg jpg;
  for (const char* name : {"jpg/baseline.jpg", "jpg/progressive.jpg", "jpg/odd_size.jpg"}) {
    const Bytes whole = test::fixture(name);
    for (std::size_t length = 0; length < whole.size(); ++length) {
      CSurface surface;
      EXPECT_TRUE(jpg.decodeJpeg(surface, whole.data(), length)) << name << " cut at " << length;
    }
  }
  // The alpha plane is checked the same way.
  const Bytes colour = test::fixture("jpg/alpha_colour.jpg");
  const Bytes mask = test::fixture("jpg/alpha_mask.jpg");
  CSurface surface;
  EXPECT_TRUE(jpg.decodeJpeg(surface, colour.data(), colour.size(), mask.data(), mask.size() - 40));
}

TEST(CJpgTest, DamagedEntropyDataFails) {
  CJpg jpg;
  const Bytes whole = test::fixture("jpg/baseline.jpg");
  // Overwrite the start of the scan data with a restart marker the file never declared.
  std::size_t scan = 2;
  while (scan + 1 < whole.size() && !(whole[scan] == 0xFF && whole[scan + 1] == 0xDA)) ++scan;
  ASSERT_LT(scan + 20, whole.size());
  Bytes damaged = whole;
  damaged[scan + 16] = 0xFF;
  damaged[scan + 17] = 0xD3;
  CSurface surface;
  EXPECT_TRUE(jpg.decodeJpeg(surface, damaged.data(), damaged.size()));
}

TEST(CJpgTest, HugeDeclaredSizesFailBeforeAllocating) {
  CJpg jpg;
  for (const char* name : {"jpg/baseline.jpg", "jpg/progressive.jpg"}) {
    for (const auto& size : {std::pair<int, int>{65000, 65000}, {16384, 16384}, {4000, 3000}}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(size.first));
      const Bytes hostile =
          withSize(test::fixture(name), std::uint16_t(size.first), std::uint16_t(size.second));
      test::RecordingSurface surface;
      EXPECT_TRUE(jpg.decodeJpeg(surface, hostile.data(), hostile.size()));
      EXPECT_EQ(surface.createCalls, 0);
    }
  }
  // A size the data could plausibly cover is decoded and then fails on the missing data.
  const Bytes larger = withSize(test::fixture("jpg/baseline.jpg"), 64, 64);
  test::RecordingSurface surface;
  EXPECT_TRUE(jpg.decodeJpeg(surface, larger.data(), larger.size()));
  EXPECT_EQ(surface.createCalls, 1);
}

}  // namespace
}  // namespace velmora
