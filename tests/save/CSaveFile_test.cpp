// The save container: a round trip, and every kind of file that must be refused whole.
#include "save/CSaveFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmora {
namespace {

// Field 1 is a run of 5000 characters and field 2 a 32-bit 42, so a round trip checks both bulk
// data and one selected value.
CSerializer::Image sampleImage() {
  CSerializer out;
  out.field(1);
  out.put(std::string(5000, 'x'));  // compresses well, so the file is much shorter
  out.field(2);
  out.put(std::uint32_t{42});
  return out.finish();
}

// A well-formed game file that each broken case below starts from and damages in one way.
std::vector<std::uint8_t> encoded() {
  return CSaveFile::encode(CSaveFile::TYPE_GAME, *sampleImage());
}

TEST(CSaveFile, RoundTripsAnImageCompressed) {
  const CSerializer::Image image = sampleImage();
  const std::vector<std::uint8_t> file = CSaveFile::encode(CSaveFile::TYPE_GAME, *image);
  ASSERT_GT(file.size(), CSaveFile::kHeaderSize);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "BOWS");
  // Only compression can bring 5000 repeated characters below a quarter of the image's size.
  EXPECT_LT(file.size(), static_cast<std::size_t>(image->size()) / 4);

  CSerializer::Image back;
  std::string error;
  // decode returns false on success and fills error otherwise, which the streamed message then
  // shows.
  ASSERT_FALSE(CSaveFile::decode(file.data(), file.size(), CSaveFile::TYPE_GAME, back, error)) << error;
  ASSERT_EQ(back->size(), image->size());
  EXPECT_EQ(std::memcmp(back->data(), image->data(), image->size()), 0);
  CSerializer in;
  std::uint32_t value = 0;
  ASSERT_FALSE(in.attach(back));
  // select returns false when field 2 is found; if it is missing, || stops there, so get only runs
  // on a found field.
  ASSERT_FALSE(in.select(2) || in.get(value));
  EXPECT_EQ(value, 42u);
}

TEST(CSaveFile, AnUncompressedVersion1001ImageIsRead) {
  const CSerializer::Image image = sampleImage();
  // The magic and the little-endian version 1001 are followed by the raw image, with no
  // compression or announced length, and it is read as global data.
  std::vector<std::uint8_t> file{'B', 'O', 'W', 'G', 0xE9, 0x03, 0, 0};  // 1001
  file.insert(file.end(), image->data(), image->data() + image->size());
  CSerializer::Image back;
  std::string error;
  ASSERT_FALSE(CSaveFile::decode(file.data(), file.size(), CSaveFile::TYPE_GLOBAL, back, error)) << error;
  EXPECT_EQ(back->size(), image->size());
}

struct TBadFile {
  const char* what;
  std::vector<std::uint8_t> (*make)();
};

// Overwrites the four version bytes after the magic; memcpy writes host byte order, which matches
// the little-endian header on little-endian machines.
std::vector<std::uint8_t> withVersion(std::uint32_t version) {
  std::vector<std::uint8_t> file = encoded();
  std::memcpy(file.data() + 4, &version, 4);
  return file;
}

// Captureless lambdas convert to the make function pointer. The other-kind case is a valid global
// file, refused only because decode is asked for a game file.
const TBadFile kBadFiles[] = {
    {"empty", [] { return std::vector<std::uint8_t>(); }},
    {"seven bytes", [] { return std::vector<std::uint8_t>{'B', 'O', 'W', 'S', 0xEA, 0x03, 0}; }},
    {"foreign (a PNG)",
     [] { return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 1}; }},
    {"another kind (global data)", [] { return CSaveFile::encode(CSaveFile::TYPE_GLOBAL, *sampleImage()); }},
    {"version 999", [] { return withVersion(999); }},
    {"version 1100", [] { return withVersion(1100); }},
    {"version 1000 (positional)", [] { return withVersion(1000); }},
    {"cut short",
     [] {
       std::vector<std::uint8_t> file = encoded();
       file.resize(file.size() - 5);
       return file;
     }},
    {"a damaged byte in the compressed data",
     [] {
       std::vector<std::uint8_t> file = encoded();
       // Flipping one bit in the middle of the compressed stream must be caught rather than
       // inflated into a wrong image.
       file[file.size() / 2] ^= 0x40;
       return file;
     }},
    {"a longer announced length",
     [] {
       std::vector<std::uint8_t> file = encoded();
       // Raising the low byte of the length announced from byte 8 claims one more byte than the
       // stream yields.
       file[8] += 1;
       return file;
     }},
    {"an absurd announced length",
     [] {
       std::vector<std::uint8_t> file = encoded();
       // Setting byte 11, the top byte of that length, to 0x7F announces an enormous size.
       file[11] = 0x7F;
       return file;
     }},
    {"trailing bytes after the stream",
     [] {
       std::vector<std::uint8_t> file = encoded();
       file.push_back(0);
       return file;
     }},
};

// Each case must fail whole: decode reports failure, sets an error and leaves the image null
// rather than partly filled.
TEST(CSaveFile, RefusesEveryBrokenOrForeignFileWhole) {
  for (const TBadFile& bad : kBadFiles) {
    const std::vector<std::uint8_t> file = bad.make();
    CSerializer::Image image;
    std::string error;
    EXPECT_TRUE(CSaveFile::decode(file.data(), file.size(), CSaveFile::TYPE_GAME, image, error)) << bad.what;
    EXPECT_FALSE(error.empty()) << bad.what;
    EXPECT_FALSE(image) << bad.what;
  }
}

}  // namespace
}  // namespace velmora
