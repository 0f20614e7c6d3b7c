// PNG specifics beyond the fixture table: header checks, "tEXt" comments, encoding,
// and damaged or hostile files that must fail cleanly without large allocations.
#include "render/CPng.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestSupport.h"
#include "file/CFile.h"

namespace velmora {
namespace {

using test::Bytes;

// Opens the path through a plain CFileFactory and decodes it with the loader's factory overload;
// like every call in these tests, true means failure and false means success.
bool loadFromDisk(CPng& png, const std::string& path, ISurface& surface) {
  CFileFactory factory;
  return png.load(surface, factory, path);
}

// Builds the 13-byte IHDR payload: big-endian width and height, then bit depth, colour type and
// zero compression, filter and interlace bytes. For example, ihdr(1, 1, 3, 0) declares a 1x1
// greyscale image of depth 3.
Bytes ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType) {
  Bytes data;
  test::putBigEndian32(data, width);
  test::putBigEndian32(data, height);
  data.insert(data.end(), {depth, colourType, 0, 0, 0});
  return data;
}

// A well-formed file whose few bytes of image data claim a huge picture.
Bytes hugePng(std::uint32_t width, std::uint32_t height) {
  // The signature is followed by an 8-bit colour type 6 IHDR, a single nine-byte IDAT payload and
  // IEND, so the image data can never fill rows of the declared size.
  Bytes out = test::pngSignature();
  for (const Bytes& chunk : {test::pngChunk("IHDR", ihdr(width, height, 8, 6)),
                             test::pngChunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}),
                             test::pngChunk("IEND", {})})
    out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

// Walks the chunks from offset 8, just past the signature, stepping 12 bytes (length, type, CRC)
// plus each chunk's big-endian data length. It returns npos when no chunk has that type, and a
// length that runs past the end simply ends the loop.
std::size_t findChunk(const Bytes& png, const char* type) {
  for (std::size_t i = 8; i + 8 <= png.size();
       i += 12 + (std::size_t(png[i]) << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3]))
    if (std::memcmp(&png[i + 4], type, 4) == 0) return i;
  return std::string::npos;
}

// A signature with its first byte changed turns the good in-memory data into a failure, and null
// data of length zero fails too.
TEST(CPngTest, RefusesFilesWithoutSignatureOrWithIhdrNotFirst) {
  CPng png;
  CSurface surface;
  EXPECT_TRUE(loadFromDisk(png, test::fixturePath("png/ihdr_not_first.png"), surface));
  EXPECT_TRUE(loadFromDisk(png, test::fixturePath("jpg/baseline.jpg"), surface));
  EXPECT_TRUE(loadFromDisk(png, test::fixturePath("missing.png"), surface));
  Bytes bytes = test::fixture("png/rgb8.png");
  EXPECT_FALSE(CPng::decodeMemory(surface, bytes.data(), bytes.size()));
  bytes[0] = 'x';
  EXPECT_TRUE(CPng::decodeMemory(surface, bytes.data(), bytes.size()));
  EXPECT_TRUE(CPng::decodeMemory(surface, nullptr, 0));
}

TEST(CPngTest, ReadsTextCommentsUntilIend) {
  CFile file;
  ASSERT_FALSE(file.open(test::fixturePath("png/comments.png").c_str()));
  CPng::Comments comments;
  ASSERT_FALSE(CPng::readComments(file, comments));
  // The expected map shows that a keyword with an empty value is kept as its own entry.
  EXPECT_EQ(comments, (CPng::Comments{{"Empty", ""}, {"Title", "Velmora screenshot"}}));
}

TEST(CPngTest, ScriptCommentReaderReportsMissingAndUnreadableFiles) {
  CFileFactory factory;
  CPng::Comments comments;
  std::string error = "stale";
  // Starting from "stale" proves that a successful load overwrites the error with an empty string,
  // while a missing file and a non-PNG file each set their own message.
  ASSERT_FALSE(CPng::loadComments(factory, test::fixturePath("png/comments.png"), comments, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(comments.at("Title"), "Velmora screenshot");
  EXPECT_TRUE(CPng::loadComments(factory, test::fixturePath("png/none.png"), comments, error));
  EXPECT_EQ(error, "loadPngCommentsで対象のファイルが見つかりません");
  EXPECT_TRUE(CPng::loadComments(factory, test::fixturePath("jpg/grey.jpg"), comments, error));
  EXPECT_EQ(error, "loadPngCommentsで対象のファイルからコメントを読み込めません");
}

TEST(CPngTest, CommentReadingFailsOnShortReadsAndForeignFiles) {
  test::TempFolder folder;
  const Bytes whole = test::fixture("png/comments.png");
  // Every cut before the end of the IEND header is a short read somewhere.
  for (std::size_t length = 0; length < whole.size() - 4; ++length) {
    CFile file;
    ASSERT_FALSE(
        file.open(folder.write("cut.png", Bytes(whole.begin(), whole.begin() + long(length))).c_str()));
    CPng::Comments comments;
    EXPECT_TRUE(CPng::readComments(file, comments)) << "cut at " << length;
  }
  // A chunk that claims two gigabytes is refused without reading it.
  Bytes hostile = test::pngSignature();
  // The declared length is just under 2^31, yet only three data bytes follow the tEXt type, so the
  // reader must refuse from the length alone.
  test::putBigEndian32(hostile, 0x7FFFFFF0u);
  hostile.insert(hostile.end(), {'t', 'E', 'X', 't', 'k', 0, 'v'});
  CFile file;
  ASSERT_FALSE(file.open(folder.write("hostile.png", hostile).c_str()));
  CPng::Comments comments;
  EXPECT_TRUE(CPng::readComments(file, comments));
  CFile jpeg;
  ASSERT_FALSE(jpeg.open(test::fixturePath("jpg/grey.jpg").c_str()));
  // A JPEG lacks the PNG signature, so comment reading fails at once.
  EXPECT_TRUE(CPng::readComments(jpeg, comments));
}

// Fills every byte of each row up to the pitch, wrapping mod 256 through the uint8_t cast, so
// swapped channels or rows show up in a memcmp. For example, at y = 1 and i = 2 the byte is 2*31+7
// = 69.
void paint(CSurface& surface) {
  for (int y = 0; y < surface.getHeight(); ++y)
    for (int i = 0; i < surface.getPitch(); ++i) surface.getRow(y)[i] = std::uint8_t(i * 31 + y * 7);
}

// The expected colour types are the PNG standard's 0 for greyscale, 2 for RGB and 6 for RGBA.
TEST(CPngTest, SavedSurfacesDecodeToTheSamePixelsForEveryFormat) {
  struct Case {
    int format;
    std::uint8_t colourType;
  };
  for (const Case c :
       {Case{ISurface::FORMAT_GREY, 0}, Case{ISurface::FORMAT_RGB, 2}, Case{ISurface::FORMAT_ARGB, 6}}) {
    SCOPED_TRACE(c.format);
    CSurface source;
    ASSERT_FALSE(source.createPixels(5, 3, c.format, 0));
    paint(source);
    // The x*4+3 indexing shows RGB surfaces keep four bytes a pixel; for the whole-surface memcmp
    // to match, the decoder must write 0xFF into that unstored byte.
    if (c.format == ISurface::FORMAT_RGB)  // the fourth byte is not stored
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) source.getRow(y)[x * 4 + 3] = 0xFF;
    Bytes encoded;
    ASSERT_FALSE(CPng::savePng(source, encoded, 6));
    // Offsets 24 and 25 are the IHDR depth and colour type: 8 signature bytes, 8 bytes of chunk
    // length and type, then the 4-byte width and height.
    EXPECT_EQ(encoded[25], c.colourType);
    EXPECT_EQ(encoded[24], 8);  // bit depth
    CSurface decoded;
    ASSERT_FALSE(CPng::decodeMemory(decoded, encoded.data(), encoded.size()));
    EXPECT_EQ(decoded.getFormat(), c.format);
    // Byte sizes are compared first, so the memcmp below covers any pitch padding and never reads
    // past the decoded buffer.
    ASSERT_EQ(decoded.getByteSize(), source.getByteSize());
    EXPECT_EQ(0, std::memcmp(decoded.data(), source.data(), source.getByteSize()));
  }
}

TEST(CPngTest, SavedCommentsComeBeforeTheImageDataAndReadBack) {
  test::TempFolder folder;
  CSurface source;
  ASSERT_FALSE(source.createPixels(4, 4, ISurface::FORMAT_ARGB, 0));
  paint(source);
  // The Comment value is raw bytes above 0x7F, which must round-trip unchanged through save and
  // readComments.
  const CPng::Comments comments{{"Title", "save 12"}, {"Comment", "\x93\xfa\x96\x7b"}};
  Bytes encoded;
  ASSERT_FALSE(CPng::savePng(source, encoded, 9, comments));
  const std::size_t text = findChunk(encoded, "tEXt");
  ASSERT_NE(text, std::string::npos);
  // The tEXt chunk must sit before the first IDAT.
  EXPECT_LT(text, findChunk(encoded, "IDAT"));

  CFile file;
  ASSERT_FALSE(file.open(folder.write("saved.png", encoded).c_str()));
  CPng::Comments read;
  ASSERT_FALSE(CPng::readComments(file, read));
  EXPECT_EQ(read, comments);
  Bytes plain;
  // With no comments passed, no tEXt chunk is written at all.
  ASSERT_FALSE(CPng::savePng(source, plain, 9));
  EXPECT_EQ(findChunk(plain, "tEXt"), std::string::npos);
}

TEST(CPngTest, SaveRefusesBadInputAndLeavesTheOutputUntouched) {
  CSurface empty;
  CSurface small;
  ASSERT_FALSE(small.createPixels(2, 2, ISurface::FORMAT_RGB, 0));
  Bytes out{1, 2, 3};
  EXPECT_TRUE(CPng::savePng(empty, out, 6));
  // Compression level 10 is refused, while levels 1, 6 and 9 succeed in the other tests.
  EXPECT_TRUE(CPng::savePng(small, out, 10));
  EXPECT_TRUE(CPng::savePng(small, out, 6, {{"", "an empty keyword is invalid"}}));
  // None of the three failures may touch the caller's output vector.
  EXPECT_EQ(out, (Bytes{1, 2, 3}));
}

TEST(CPngTest, EveryTruncationFailsWhetherStreamedOrInMemory) {
  test::TempFolder folder;
  CPng streaming;
  // The default loader and one constructed with true read from disk separately, and both must fail
  // on every cut.
  CPng wholeFile(true);
  for (const char* name : {"png/rgba8_interlaced.png", "png/palette4_trns.png"}) {
    const Bytes whole = test::fixture(name);
    for (std::size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(length));
      const Bytes cut(whole.begin(), whole.begin() + long(length));
      CSurface surface;
      // Each prefix is tried three ways: in memory, then from disk through both loaders.
      EXPECT_TRUE(CPng::decodeMemory(surface, cut.data(), cut.size()));
      const std::string path = folder.write("cut.png", cut);
      EXPECT_TRUE(loadFromDisk(streaming, path, surface));
      EXPECT_TRUE(loadFromDisk(wholeFile, path, surface));
    }
  }
}

TEST(CPngTest, CorruptedDataFails) {
  const Bytes whole = test::fixture("png/rgba8.png");
  const std::size_t idat = findChunk(whole, "IDAT");
  ASSERT_NE(idat, std::string::npos);
  // Offset 20 is the IHDR height field, so the IHDR CRC no longer matches; idat+10 and idat+14
  // fall inside the IDAT payload.
  for (std::size_t offset : {std::size_t(20), idat + 10, idat + 14}) {
    Bytes damaged = whole;
    damaged[offset] ^= 0x55;
    CSurface surface;
    EXPECT_TRUE(CPng::decodeMemory(surface, damaged.data(), damaged.size())) << offset;
  }
  // An unsupported bit depth with a valid CRC.
  Bytes odd = test::pngSignature();
  // Depth 3 is not a greyscale depth the PNG standard allows, and the chunk CRCs are valid, so
  // only the depth check can reject this file.
  for (const Bytes& chunk : {test::pngChunk("IHDR", ihdr(1, 1, 3, 0)), test::pngChunk("IEND", {})})
    odd.insert(odd.end(), chunk.begin(), chunk.end());
  CSurface surface;
  EXPECT_TRUE(CPng::decodeMemory(surface, odd.data(), odd.size()));
}

TEST(CPngTest, HugeDeclaredSizesFailBeforeAllocating) {
  // 60000x60000 is 3.6e9 pixels, and 1000000x1 is a single very wide row; zero createCalls proves
  // that the size is refused before the surface is ever allocated.
  for (const auto& size :
       {std::pair<std::uint32_t, std::uint32_t>{60000, 60000}, {16384, 16384}, {1000000, 1}}) {
    const Bytes hostile = hugePng(size.first, size.second);
    test::RecordingSurface surface;
    EXPECT_TRUE(CPng::decodeMemory(surface, hostile.data(), hostile.size()));
    EXPECT_EQ(surface.createCalls, 0);
  }
  // A size the data could fill is allocated, then fails on the missing rows.
  const Bytes plausible = hugePng(40, 40);
  test::RecordingSurface surface;
  EXPECT_TRUE(CPng::decodeMemory(surface, plausible.data(), plausible.size()));
  EXPECT_EQ(surface.createCalls, 1);
}

}  // namespace
}  // namespace velmora
