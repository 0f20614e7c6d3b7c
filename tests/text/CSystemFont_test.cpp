// The system font over the tests' own fontconfig configuration (the faces of the
// fonts-vlgothic package and the committed faces, nothing else of the machine).
#include "text/CSystemFont.h"

#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "file/Charset.h"

namespace velmora {
namespace {

class SystemFontTest : public ::testing::Test {
 protected:
  void SetUp() override { test::useTestFontConfiguration(); }
};

TEST_F(SystemFontTest, InstalledFacesHaveVerticalTwinsOnlyWhenJapanese) {
  const std::set<std::string>& faces = CSystemFont::installedFaces(CharsetUtf8);
  for (const char* name :
       {"VL Gothic", "@VL Gothic", "VL PGothic", "Velmora Gothic", "@Velmora Gothic", "Velmora Latin"})
    EXPECT_EQ(faces.count(name), 1u) << name;
  EXPECT_EQ(faces.count("@Velmora Latin"), 0u);
  EXPECT_EQ(faces.count("DejaVu Sans"), 0u);  // the machine's own faces are not seen
  // Mode 0 names are Shift_JIS: the localised name of the face converts.
  EXPECT_EQ(CSystemFont::installedFaces(CharsetShiftJis).count(fromUtf8("VL ゴシック", CharsetShiftJis)), 1u);
}

TEST_F(SystemFontTest, OnlyInstalledNamesOpen) {
  CSystemFont font(CharsetUtf8);
  // fontconfig would substitute a face for any name; the system font does not.
  EXPECT_TRUE(font.create("No Such Face", CFont::kRendererCharset, 24, false, false));
  EXPECT_NE(font.lastError().find("No Such Face"), std::string::npos);
  GlyphBitmap glyph;
  EXPECT_TRUE(font.getGlyph(0x41, glyph));
  // A failed change keeps the face the font had.
  ASSERT_FALSE(font.create("VL PGothic", CFont::kRendererCharset, 24, false, false));
  EXPECT_TRUE(font.create("No Such Face", CFont::kRendererCharset, 24, false, false));
  EXPECT_FALSE(font.getGlyph(0x41, glyph));
  EXPECT_EQ(glyph.cellHeight, 24);
  EXPECT_TRUE(font.create("VL Gothic", CFont::kRendererCharset, 0, false, false));
  ASSERT_FALSE(font.create("VL Gothic", CFont::kRendererCharset, 255, false, false));
  ASSERT_FALSE(font.getGlyph(0x6F22, glyph));
  EXPECT_EQ(glyph.cellHeight, 255);
}

TEST_F(SystemFontTest, BlanksBoldAndItalicCells) {
  CSystemFont regular(CharsetUtf8), bold(CharsetUtf8), italic(CharsetUtf8);
  ASSERT_FALSE(regular.create("VL Gothic", CFont::kRendererCharset, 24, false, false));
  ASSERT_FALSE(bold.create("VL Gothic", CFont::kRendererCharset, 24, true, false));
  ASSERT_FALSE(italic.create("VL Gothic", CFont::kRendererCharset, 24, false, true));
  GlyphBitmap glyph;
  // Blanks have no image; their advances come from the average character width.
  ASSERT_FALSE(regular.getGlyph(0x20, glyph));
  EXPECT_EQ(glyph.bytesPerPixel, 0);
  EXPECT_EQ(glyph.advance, regular.getHalfBlankAdvance());
  EXPECT_GT(glyph.advance, 0);
  ASSERT_FALSE(regular.getGlyph(0x3000, glyph));
  EXPECT_EQ(glyph.advance, 2 * regular.getHalfBlankAdvance());
  EXPECT_EQ(glyph.cellHeight, 24);

  ASSERT_FALSE(regular.getGlyph(0x48, glyph));
  const GlyphBitmap plain = glyph;
  ASSERT_FALSE(bold.getGlyph(0x48, glyph));
  EXPECT_EQ(glyph.advance, plain.advance + 1);  // the synthesised bold is a pixel wider
  EXPECT_GT(glyph.width, plain.width);
  ASSERT_FALSE(italic.getGlyph(0x48, glyph));
  EXPECT_GT(glyph.width, plain.width);  // sheared
  EXPECT_GE(glyph.advance, glyph.left + glyph.width);

  CSystemFont euc(CharsetEucJp);
  ASSERT_FALSE(euc.create("VL Gothic", CFont::kRendererCharset, 24, false, false));
  EXPECT_TRUE(euc.getGlyph(0x41, glyph));  // the system font has no EUC-JP interface
}

TEST_F(SystemFontTest, VerticalTwinTurnsFullWidthCharacters) {
  CSystemFont font(CharsetShiftJis);
  ASSERT_FALSE(font.create("@VL Gothic", CFont::kRendererCharset, 24, false, false));
  GlyphBitmap glyph;
  ASSERT_FALSE(font.getGlyph(0x82A0, glyph));  // あ
  EXPECT_EQ(glyph.advance, 24);
  ASSERT_FALSE(font.getGlyph(0x41, glyph));
  EXPECT_LT(glyph.advance, 24);
}

}  // namespace
}  // namespace velmora
