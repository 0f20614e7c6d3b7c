// The FreeType font over the committed test face: the size request and metrics, the
// cell widening rule, sharing one file between sizes, Shift_JIS codes, vertical faces
// and damaged font files.
#include "text/CFreeTypeFont.h"

#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "file/CPackFile.h"
#include "file/CPackWriter.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"

namespace velmora {
namespace {

using test::Bytes;

class FreeTypeFontTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FolderFactory> factory =
      std::make_shared<test::FolderFactory>(test::demoFontFolder());
  std::string face = "velmora-gothic.ttf";
};

// A copy of the glyph with its own pixels (a font's pixels change at its next call).
struct OwnedGlyph {
  GlyphBitmap metrics;
  std::vector<std::uint8_t> pixels;
};
OwnedGlyph own(const GlyphBitmap& g) {
  OwnedGlyph o{g, {}};
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.width; ++x) o.pixels.push_back(g.coverage(x, y));
  o.metrics.pixels = nullptr;
  return o;
}
bool sameGlyph(const OwnedGlyph& a, const OwnedGlyph& b) {
  return a.metrics.advance == b.metrics.advance && a.metrics.cellHeight == b.metrics.cellHeight &&
         a.metrics.left == b.metrics.left && a.metrics.top == b.metrics.top &&
         a.metrics.width == b.metrics.width && a.metrics.rows == b.metrics.rows && a.pixels == b.pixels;
}

TEST_F(FreeTypeFontTest, SizeRequestAndMetricsFollowTheCellHeight) {
  // The face's typographic metrics (which it asks to be used) span 860 units above and
  // 140 below the baseline in a 1000-unit em: a cell of size pixels is one em, and the
  // ascent is 860 * size / 1000, truncated.
  struct Case {
    std::uint8_t size;
    int ascent;
  };
  for (const Case& c : {Case{12, 10}, Case{24, 20}, Case{255, 219}}) {
    SCOPED_TRACE(int(c.size));
    CFreeTypeFont font(CharsetUtf8, factory);
    ASSERT_FALSE(font.create(face, CFont::kRendererCharset, c.size, false, false)) << font.lastError();
    EXPECT_EQ(font.getAscent(), c.ascent);
    EXPECT_GT(font.getUnderscoreSize(), 0);
    EXPECT_GT(font.getUnderscorePosition(), font.getAscent());  // below the baseline
    EXPECT_GT(font.getStrikeoutSize(), 0);
    EXPECT_LT(font.getStrikeoutPosition(), font.getAscent());  // above it
    GlyphBitmap glyph;
    ASSERT_FALSE(font.getGlyph(0x6F22, glyph));  // 漢
    EXPECT_EQ(glyph.cellHeight, c.size);
    EXPECT_EQ(glyph.bytesPerPixel, 1);
    EXPECT_GT(glyph.width, 0);
  }
  CFreeTypeFont font(CharsetUtf8, factory);
  EXPECT_TRUE(font.create(face, CFont::kRendererCharset, 0, false, false));
}

TEST_F(FreeTypeFontTest, EveryCellHoldsItsImage) {
  // Glyphs that reach outside their advance ("j", "f", "_" in a small cell) widen it.
  CFreeTypeFont font(CharsetUtf8, factory);
  ASSERT_FALSE(font.create(face, CFont::kRendererCharset, 9, false, false));
  bool widened = false;
  for (std::uint32_t code = 0x21; code < 0x7F; ++code) {
    GlyphBitmap glyph;
    ASSERT_FALSE(font.getGlyph(code, glyph));
    EXPECT_GE(glyph.advance, glyph.left + glyph.width) << code;
    EXPECT_GE(glyph.cellHeight, glyph.top + glyph.rows) << code;
    widened = widened || glyph.cellHeight > 9;
  }
  EXPECT_TRUE(widened);  // the descenders of a 9-pixel cell reach below it
}

TEST_F(FreeTypeFontTest, FontsSharingAFileReapplyTheirOwnSize) {
  CFreeTypeFont small(CharsetUtf8, factory), large(CharsetUtf8, factory);
  ASSERT_FALSE(small.create(face, CFont::kRendererCharset, 16, false, false));
  GlyphBitmap glyph;
  ASSERT_FALSE(small.getGlyph(0x3042, glyph));
  const OwnedGlyph alone = own(glyph);
  ASSERT_FALSE(large.create(face, CFont::kRendererCharset, 40, false, false));
  EXPECT_EQ(CFreeTypeFont::openFileCount(), 1u);
  ASSERT_FALSE(large.getGlyph(0x3042, glyph));
  EXPECT_EQ(glyph.cellHeight, 40);
  ASSERT_FALSE(small.getGlyph(0x3042, glyph));
  EXPECT_TRUE(sameGlyph(own(glyph), alone));
}

TEST_F(FreeTypeFontTest, ShiftJisCodesGiveTheSameGlyphsAsUnicode) {
  CFreeTypeFont sjis(CharsetShiftJis, factory), utf8(CharsetUtf8, factory);
  ASSERT_FALSE(sjis.create(face, CFont::kRendererCharset, 24, false, false));
  ASSERT_FALSE(utf8.create(face, CFont::kRendererCharset, 24, false, false));
  const std::pair<std::uint32_t, std::uint32_t> pairs[] = {
      {0x82A0, 0x3042}, {0x8abf, 0x6F22}, {0xB1, 0xFF71}, {0x41, 0x41}, {0x8140, 0x3000}};
  for (const auto& [sjisCode, unicode] : pairs) {
    GlyphBitmap glyph;
    ASSERT_FALSE(sjis.getGlyph(sjisCode, glyph)) << sjisCode;
    const OwnedGlyph fromSjis = own(glyph);
    ASSERT_FALSE(utf8.getGlyph(unicode, glyph));
    EXPECT_TRUE(sameGlyph(fromSjis, own(glyph))) << sjisCode;
  }
}

TEST_F(FreeTypeFontTest, VerticalFacesUseVerticalFormsTurnedAQuarter) {
  CFreeTypeFont horizontal(CharsetUtf8, factory), vertical(CharsetUtf8, factory);
  ASSERT_FALSE(horizontal.create(face, CFont::kRendererCharset, 24, false, false));
  ASSERT_FALSE(vertical.create("@" + face, CFont::kRendererCharset, 24, false, false));
  GlyphBitmap glyph;
  // A kanji is the same image turned a quarter anticlockwise: its top row becomes its
  // left column.
  ASSERT_FALSE(horizontal.getGlyph(0x6F22, glyph));
  const OwnedGlyph upright = own(glyph);
  ASSERT_FALSE(vertical.getGlyph(0x6F22, glyph));
  EXPECT_EQ(glyph.advance, 24);
  EXPECT_EQ(glyph.cellHeight, upright.metrics.advance);
  ASSERT_EQ(glyph.width, upright.metrics.rows);
  ASSERT_EQ(glyph.rows, upright.metrics.width);
  for (int x = 0; x < upright.metrics.width; ++x)
    EXPECT_EQ(glyph.coverage(0, upright.metrics.width - 1 - x), upright.pixels[std::size_t(x)]);
  // The corner bracket has a vertical form of its own, not just a turned image.
  ASSERT_FALSE(horizontal.getGlyph(0x300C, glyph));
  const OwnedGlyph bracket = own(glyph);
  ASSERT_FALSE(vertical.getGlyph(0x300C, glyph));
  const OwnedGlyph verticalBracket = own(glyph);
  std::vector<std::uint8_t> turned(bracket.pixels.size());
  for (int y = 0; y < bracket.metrics.rows; ++y)
    for (int x = 0; x < bracket.metrics.width; ++x)
      turned[std::size_t(bracket.metrics.width - 1 - x) * bracket.metrics.rows + y] =
          bracket.pixels[std::size_t(y) * bracket.metrics.width + x];
  EXPECT_NE(verticalBracket.pixels, turned);
  // Half-width characters stay as they are: the vertical line turns them on their side.
  ASSERT_FALSE(horizontal.getGlyph(0x41, glyph));
  const OwnedGlyph latin = own(glyph);
  ASSERT_FALSE(vertical.getGlyph(0x41, glyph));
  EXPECT_TRUE(sameGlyph(own(glyph), latin));
}

TEST_F(FreeTypeFontTest, OpensAFontInsideAnArchive) {
  test::TempFolder folder;
  const Bytes bytes = test::readBytes(test::gothicFontPath());
  CPackWriter writer;
  writer.add("gothic.ttf", std::string(bytes.begin(), bytes.end()));
  std::FILE* out = std::fopen((folder.path() + "/fonts.pfs").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(writer.write(out, 2), "");
  std::fclose(out);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  CPackFile::clearCache();
  CFreeTypeFont font(CharsetUtf8, std::make_shared<CVelmoraPackFileFactory>());
  const bool failed = font.create("fonts\\gothic.ttf", CFont::kRendererCharset, 24, false, false);
  std::filesystem::current_path(previous);
  CPackFile::clearCache();
  ASSERT_FALSE(failed) << font.lastError();
  GlyphBitmap glyph;
  EXPECT_FALSE(font.getGlyph(0x3042, glyph));
  EXPECT_GT(glyph.width, 0);
}

TEST_F(FreeTypeFontTest, MissingTruncatedAndGarbageFilesFail) {
  test::TempFolder folder;
  const Bytes whole = test::readBytes(test::gothicFontPath());
  folder.write("cut.ttf", Bytes(whole.begin(), whole.begin() + 2000));
  folder.write("garbage.ttf", Bytes(4096, 0x5A));
  folder.write("empty.ttf", Bytes());
  auto local = std::make_shared<test::FolderFactory>(folder.path());
  for (const char* name : {"missing.ttf", "cut.ttf", "garbage.ttf", "empty.ttf"}) {
    CFreeTypeFont font(CharsetUtf8, local);
    EXPECT_TRUE(font.create(name, CFont::kRendererCharset, 24, false, false)) << name;
    EXPECT_NE(font.lastError().find(name), std::string::npos) << font.lastError();
    GlyphBitmap glyph;
    EXPECT_TRUE(font.getGlyph(0x41, glyph));
  }
}

}  // namespace
}  // namespace velmora
