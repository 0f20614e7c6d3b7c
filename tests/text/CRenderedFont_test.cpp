// The rendered font and its ".rft" entry window, against files made by the tests' own
// writer: the range tables of the four formats, the "rft3" header, blank synthesis and
// damaged files.
#include "text/CRenderedFont.h"

#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "file/Charset.h"
#include "text/CRenderedFontFile.h"

namespace velmora {
namespace {

using test::Bytes;

// A glyph image whose width tells which code it was stored for.
Bytes glyphFor(int width, int height = 24) {
  return test::greyPng(width, height, [](int x, int y) { return (x * 40 + y * 9) & 255; });
}

class RenderedFontTest : public ::testing::Test {
 protected:
  void SetUp() override { CRenderedFontFile::forgetCharsetDecisions(); }
  void write(const std::string& name, const test::RftWriter& writer) { folder.write(name, writer.build()); }
  test::TempFolder folder;
  std::shared_ptr<test::FolderFactory> factory = std::make_shared<test::FolderFactory>(folder.path());
};

struct GlyphCase {
  const char* magic;
  bool utf8;
  CharsetMode mode;
  std::uint32_t code;
  bool fails;
  int advance, cellHeight, bytesPerPixel;
};

TEST_F(RenderedFontTest, MetricsOfEachFormatAndTheSynthesisedBlanks) {
  const GlyphCase cases[] = {
      // "rft0" has no full-width blank: it is synthesised size wide.
      {"rft0", false, CharsetShiftJis, 0x8140, false, 24, 24, 0},
      {"rft0", false, CharsetShiftJis, 0x8141, false, 17, 24, 1},
      {"rft0", false, CharsetShiftJis, 0x41, false, 21, 24, 1},
      {"rft0", false, CharsetShiftJis, 0x20, false, 12, 24, 0},  // (24 + 1) / 2
      {"rft0", false, CharsetShiftJis, 0x7F, true, 0, 0, 0},
      {"rft1", false, CharsetShiftJis, 0x8140, false, 16, 24, 1},  // "rft1" covers it
      {"rft2", false, CharsetShiftJis, 0x41, false, 21, 24, 4},    // colour
      {"rft3", true, CharsetUtf8, 0x3000, false, 8, 24, 1},
      {"rft3", true, CharsetUtf8, 0x3042, false, 5, 24, 1},
      {"rft3", true, CharsetUtf8, 0xFFFF, false, 10, 24, 1},
      {"rft3", true, CharsetUtf8, 0x7F, true, 0, 0, 0},    // between the ranges
      {"rft3", true, CharsetUtf8, 0xD800, true, 0, 0, 0},  // surrogates have no entry
      {"rft3", true, CharsetUtf8, 0xDFFF, true, 0, 0, 0},
      {"rft3", true, CharsetUtf8, 0x20, false, 12, 24, 0},  // blank, synthesised
      {"rft3", false, CharsetShiftJis, 0x82A0, false, 23, 24, 1},
      {"rft3", false, CharsetShiftJis, 0x3042, true, 0, 0, 0},  // not a Shift_JIS code
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(std::string(c.magic) + (c.utf8 ? " utf8 " : " sjis ") + std::to_string(c.code));
    CRenderedFontFile::forgetCharsetDecisions();
    test::RftWriter writer(c.magic, c.utf8);
    if (std::string(c.magic) == "rft3")
      writer.header(c.utf8 ? "[FONT]\nCHARSET=UTF-8\n" : "[FONT]\nCHARSET=SJIS\n");
    for (std::uint32_t code : {0x41u, 0x8140u, 0x8141u, 0x82A0u, 0x3000u, 0x3042u, 0xFFFFu})
      writer.add(code, glyphFor(int(code % 23) + 2));
    write("face_24.rft", writer);
    CRenderedFont font(c.mode, factory);
    ASSERT_FALSE(font.create("face", CFont::kRendererCharset, 24, false, false));
    GlyphBitmap glyph;
    ASSERT_EQ(font.getGlyph(c.code, glyph), c.fails);
    if (c.fails) continue;
    EXPECT_EQ(glyph.advance, c.advance);
    EXPECT_EQ(glyph.cellHeight, c.cellHeight);
    EXPECT_EQ(glyph.bytesPerPixel, c.bytesPerPixel);
    if (c.bytesPerPixel != 0) {
      EXPECT_EQ(glyph.width, glyph.advance);
      EXPECT_EQ(glyph.pitch, glyph.width * c.bytesPerPixel);
      // The first pixel row holds the image's values (0, 40, 80... in every channel).
      EXPECT_EQ(glyph.pixels[c.bytesPerPixel], 40);
    }
  }
}

TEST_F(RenderedFontTest, CreateOpensFaceUnderscoreSizeAndReadsTheHeader) {
  test::RftWriter writer("rft3", true);
  writer.header(
      "[FONT]\nCHARSET=UTF-8\nSTRIKEOUT_SIZE=2\nSTRIKEOUT_POSITION=11\nUNDERSCORE_SIZE=3\nUNDERSCORE_"
      "POSITION=21\n"
      "COLOR_32=1\n");
  writer.add(0x41, glyphFor(5));
  write("abc_24.rft", writer);
  CRenderedFont font(CharsetUtf8, factory);
  EXPECT_TRUE(font.create("abc", CFont::kRendererCharset, 23, false, false));
  ASSERT_FALSE(font.create("abc", CFont::kRendererCharset, 24, false, false));
  EXPECT_EQ(font.getFileName(), "abc_24.rft");
  EXPECT_EQ(font.getStrikeoutSize(), 2);
  EXPECT_EQ(font.getStrikeoutPosition(), 11);
  EXPECT_EQ(font.getUnderscoreSize(), 3);
  EXPECT_EQ(font.getUnderscorePosition(), 21);
  EXPECT_TRUE(font.isColor());
  GlyphBitmap glyph;
  ASSERT_FALSE(font.getGlyph(0x41, glyph));
  EXPECT_EQ(glyph.bytesPerPixel, 4);
}

TEST_F(RenderedFontTest, TheCharsetDecisionIsReadOncePerFile) {
  test::RftWriter utf8("rft3", true);
  utf8.header("[FONT]\nCHARSET=UTF-8\n");
  utf8.add(0x3042, glyphFor(7));
  write("f.rft", utf8);
  CRenderedFontFile file(factory);
  ASSERT_FALSE(file.open("f", 0x3042));
  // The same name now holding a Shift_JIS layout is still read with the Unicode ranges.
  test::RftWriter sjis("rft3", false);
  sjis.header("[FONT]\nCHARSET=SJIS\n");
  sjis.add(0x82A0, glyphFor(7));
  write("f.rft", sjis);
  EXPECT_TRUE(file.open("f", 0x82A0));
  CRenderedFontFile::forgetCharsetDecisions();
  EXPECT_FALSE(file.open("f", 0x82A0));
}

TEST_F(RenderedFontTest, TheEntryWindowClampsReadsAndSeeks) {
  test::RftWriter writer("rft1", false);
  writer.add(0x41, Bytes{1, 2, 3, 4, 5});
  writer.add(0x42, Bytes{9, 9});
  write("w.rft", writer);
  CRenderedFontFile file(factory);
  ASSERT_FALSE(file.open("w.rft", 0x41));
  EXPECT_EQ(file.getFormat(), CRenderedFontFile::FORMAT_RFT1);
  EXPECT_EQ(file.size(), 5);
  std::uint8_t buffer[16] = {};
  EXPECT_EQ(file.read(buffer, 16), 5);  // never into the next entry
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(file.tell(), 5);
  EXPECT_EQ(file.seek(-2, 2), 0);
  EXPECT_EQ(file.read(buffer, 16), 2);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(file.seek(1, 1), -1);  // past the end from the current position
  EXPECT_EQ(file.seek(-4, 1), 0);
  EXPECT_EQ(file.tell(), 1);
  EXPECT_EQ(file.seek(9, 0), 0);
  EXPECT_EQ(file.tell(), -1);  // outside the entry
  EXPECT_EQ(file.read(buffer, 1), 0);
}

TEST_F(RenderedFontTest, DamagedFilesAreRefusedWithoutACrash) {
  test::RftWriter good("rft1", false);
  good.add(0x41, glyphFor(6));
  const Bytes whole = good.build();
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"magic", Bytes{'r', 'f', 't', '9', 0, 0, 0, 0}},
      {"empty", Bytes{}},
      {"short", Bytes{'r', 'f', 't'}},
      {"table", Bytes(whole.begin(), whole.begin() + 100)},            // table cut short
      {"data", Bytes(whole.begin(), whole.end() - 10)},                // entry cut short
      {"garbage", Bytes{'r', 'f', 't', '1', 0xFF, 0xFF, 0xFF, 0xFF}},  // slots past the end
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    folder.write(name + "_24.rft", bytes);
    CRenderedFont font(CharsetShiftJis, factory);
    EXPECT_TRUE(font.create(name, CFont::kRendererCharset, 24, false, false));
    EXPECT_NE(font.lastError().find(name + "_24.rft"), std::string::npos);
  }
  // An entry that is not an image fails the glyph, not the font.
  test::RftWriter notImage("rft1", false);
  notImage.add(0x41, Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  write("text_24.rft", notImage);
  CRenderedFont font(CharsetShiftJis, factory);
  ASSERT_FALSE(font.create("text", CFont::kRendererCharset, 24, false, false));
  GlyphBitmap glyph;
  EXPECT_TRUE(font.getGlyph(0x41, glyph));
  EXPECT_FALSE(font.getGlyph(0x20, glyph));  // blanks are still synthesised
  EXPECT_EQ(glyph.advance, 12);
}

}  // namespace
}  // namespace velmora
