// Every generated fixture loads with the format, size and pixels its generator
// computed (tools/gen-image-fixtures.py writes them to data/expected.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ImageTestSupport.h"
#include "file/CFile.h"
#include "render/CImageLoaders.h"
#include "render/CJpg.h"
#include "render/CPng.h"

namespace velmora {
namespace {

using test::Bytes;

// Checks each image fixture against a row of data/expected.txt. readExpectations turns the rows
// into Expectation records, and each test walks them, decodes the named file and hands the
// resulting surface to expectSurface. A row with alphaFile "-" is a single image that goes through
// the loader registry. Any other row pairs a colour JPEG with a separate alpha JPEG. Every loader
// call here returns false on success. Format, size and byte count must match exactly, while pixel
// bytes may differ by up to the row's tolerance.
struct Expectation {
  std::string file;
  std::string alphaFile;
  int format = 0;
  int width = 0;
  int height = 0;
  int tolerance = 0;
  Bytes pixels;
};

// Reads two hex digits per byte, so "0aff" becomes {0x0A, 0xFF}. A trailing odd digit is dropped,
// and strtoul turns a pair with no hex digits into 0.
Bytes fromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(std::uint8_t(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

std::vector<Expectation> readExpectations() {
  std::vector<Expectation> out;
  std::ifstream in(test::fixturePath("expected.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Expectation e;
    std::string hex;
    // Fields are whitespace-separated, in this order. On a short line the stream fails and the
    // remaining fields keep their defaults.
    fields >> e.file >> e.alphaFile >> e.format >> e.width >> e.height >> e.tolerance >> hex;
    e.pixels = fromHex(hex);
    out.push_back(e);
  }
  return out;
}

void expectSurface(CSurface& surface, const Expectation& e) {
  ASSERT_EQ(surface.getFormat(), e.format);
  ASSERT_EQ(surface.getWidth(), e.width);
  ASSERT_EQ(surface.getHeight(), e.height);
  ASSERT_EQ(surface.getByteSize(), e.pixels.size());
  int worst = 0;
  std::size_t worstAt = 0;
  // Only the largest difference is kept, and strict > reports its first position; with 4 bytes per
  // pixel, byte 10 is reported as pixel 2.
  for (std::size_t i = 0; i < e.pixels.size(); ++i) {
    const int difference = std::abs(int(surface.data()[i]) - int(e.pixels[i]));
    if (difference > worst) worst = difference, worstAt = i;
  }
  EXPECT_LE(worst, e.tolerance) << "byte " << worstAt << " (pixel " << worstAt / surface.getBytesPerPixel()
                                << ")";
}

class ImageFixturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    expectations = readExpectations();
    // A missing file yields an empty list, and every loop below would then pass without checking
    // anything.
    ASSERT_GT(expectations.size(), 30u) << "data/expected.txt is missing or short";
  }
  std::vector<Expectation> expectations;
};

TEST_F(ImageFixturesTest, EveryFixtureLoadsThroughTheRegistryWithTheGeneratedPixels) {
  auto loaders = CImageLoaders::createDefault(std::make_shared<CFileFactory>());
  for (const Expectation& e : expectations) {
    // Paired colour/alpha rows are decoded by the third test instead, since the registry takes one
    // file.
    if (e.alphaFile != "-") continue;
    SCOPED_TRACE(e.file);
    CSurface surface;
    ASSERT_FALSE(loaders->loadFile(surface, test::fixturePath(e.file)));
    expectSurface(surface, e);
  }
}

TEST_F(ImageFixturesTest, PngDecodedFromAWholeFileCopyMatchesStreaming) {
  CFileFactory factory;
  CPng wholeFile(true);
  for (const Expectation& e : expectations) {
    const std::string path = test::fixturePath(e.file);
    // Only rows whose file ends in ".png" apply; the check is on the full path, so a short path is
    // skipped rather than sliced.
    if (path.size() < 4 || path.substr(path.size() - 4) != ".png") continue;
    SCOPED_TRACE(e.file);
    CSurface surface;
    ASSERT_FALSE(wholeFile.load(surface, factory, path));
    expectSurface(surface, e);
  }
}

TEST_F(ImageFixturesTest, ColourJpegWithItsAlphaJpegGivesFormat2) {
  int checked = 0;
  CJpg jpg;
  for (const Expectation& e : expectations) {
    // Only paired rows are taken here, and the closing check requires exactly one of them.
    if (e.alphaFile == "-") continue;
    SCOPED_TRACE(e.file);
    const Bytes colour = test::fixture(e.file);
    const Bytes alpha = test::fixture(e.alphaFile);
    CSurface surface;
    ASSERT_FALSE(jpg.decodeJpeg(surface, colour.data(), colour.size(), alpha.data(), alpha.size()));
    expectSurface(surface, e);
    // The loader's alpha buffer is reused: a second decode gives the same result.
    CSurface again;
    ASSERT_FALSE(jpg.decodeJpeg(again, colour.data(), colour.size(), alpha.data(), alpha.size()));
    expectSurface(again, e);
    ++checked;
  }
  EXPECT_EQ(checked, 1);
}

}  // namespace
}  // namespace velmora
