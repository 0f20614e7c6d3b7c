// The layout over the real glyph renderer: blocks are as wide as the committed font's
// advances, a vertical face hands the layout cells of the same advance, style bits reach
// the cells, and a face that opens nowhere leaves the text without glyphs but laid out.
#include "text/CFontGlyphSource.h"

#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "file/Charset.h"
#include "text/CGlyphCache.h"
#include "text/CTextLayer.h"

namespace velmora {
namespace {

// The coverage of a cell, row by row.
std::vector<int> alphaOf(const TGlyphCell& cell) {
  std::vector<int> alpha;
  for (int y = 0; y < int(cell.rect.height); ++y)
    for (int x = 0; x < int(cell.rect.width); ++x)
      alpha.push_back(cell.surface->getRow(int(cell.rect.top) + y)[(int(cell.rect.left) + x) * 4 + 3]);
  return alpha;
}

class FontGlyphSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CGlyphCache::instance().resetForTests();
    renderer = CFontRenderer::create(CharsetUtf8, std::make_shared<test::FolderFactory>(test::demoFontFolder()),
                                     nullptr);
    glyphs = std::make_shared<CFontGlyphSource>(renderer);
  }
  // A text layer over the source with the face at size 20 and no ruby row.
  std::unique_ptr<CTextLayer> layer(const std::string& face) {
    auto text = std::make_unique<CTextLayer>(glyphs, nullptr, tweens);
    text->setCharsetMode(CharsetUtf8);
    CFontProperty& p = text->property();
    p.face = p.rubyface = face;
    p.size = 20;
    p.rubysize = 0;
    return text;
  }
  std::vector<float> blockWidths(const CTextLayer& text) const {
    std::vector<float> widths;
    for (const auto& block : text.lines().front()->blocks()) widths.push_back(block->width);
    return widths;
  }

  CTweenRegistry tweens;
  std::shared_ptr<CFontRenderer> renderer;
  std::shared_ptr<CFontGlyphSource> glyphs;
};

TEST_F(FontGlyphSourceTest, LayoutMeasuresTheFontsAdvances) {
  auto text = layer("velmora-gothic.ttf");
  ASSERT_EQ(text->print(u8"漢A字"), 3);
  // Full-width characters advance by the size, the half-width letter by half of it.
  EXPECT_EQ(blockWidths(*text), (std::vector<float>{20, 10, 20}));
  const auto& chars = text->lines().front()->blocks().front()->base;
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_NE(chars.front()->cellHeight(), 0.0f);
  EXPECT_EQ(text->getTextWidth(), 50.0f);
}

TEST_F(FontGlyphSourceTest, VerticalFaceKeepsTheAdvanceAndTurnsTheCell) {
  auto horizontal = layer("velmora-gothic.ttf");
  ASSERT_EQ(horizontal->print(u8"「"), 1);
  auto vertical = layer("@velmora-gothic.ttf");
  ASSERT_EQ(vertical->print(u8"「"), 1);
  EXPECT_EQ(blockWidths(*vertical), blockWidths(*horizontal));
  EXPECT_EQ(renderer->getFaceName(), "@velmora-gothic.ttf");
  // The vertical bracket is another glyph than the horizontal one, so another cell.
  const TGlyphCell upright = glyphs->getChar(0x300C, 0xFFFFFF, 0, 0);
  ASSERT_FALSE(glyphs->setFont("velmora-gothic.ttf", 20, false, false, false, false));
  const TGlyphCell lying = glyphs->getChar(0x300C, 0xFFFFFF, 0, 0);
  ASSERT_FALSE(upright.empty());
  ASSERT_FALSE(lying.empty());
  EXPECT_NE(alphaOf(upright), alphaOf(lying));
}

TEST_F(FontGlyphSourceTest, ShadowAndOutlineGrowTheCells) {
  ASSERT_FALSE(glyphs->setFont("velmora-gothic.ttf", 20, true, false, true, false));
  EXPECT_EQ(glyphs->getStyle(), IGlyphSource::STYLE_BOLD | IGlyphSource::STYLE_UNDERLINE);
  const float plain = glyphs->getChar('A', 0xFFFFFF, 0, 0).width();
  glyphs->setEffects(true, true);
  EXPECT_EQ(glyphs->getStyle() & (IGlyphSource::STYLE_SHADOW | IGlyphSource::STYLE_OUTLINE),
            IGlyphSource::STYLE_SHADOW | IGlyphSource::STYLE_OUTLINE);
  EXPECT_EQ(glyphs->getChar('A', 0xFFFFFF, 0, 0xFF0000).width(), plain + 3);
}

TEST_F(FontGlyphSourceTest, FaceThatOpensNowhereLeavesEmptyCellsAndIsLogged) {
  test::LogCapture log;
  auto text = layer("no-such-face.ttf");
  ASSERT_EQ(text->print(u8"あい"), 2);
  EXPECT_TRUE(log.contains("no-such-face.ttf"));
  EXPECT_EQ(text->getTextWidth(), 0.0f);
  EXPECT_TRUE(glyphs->getChar(0x3042, 0xFFFFFF, 0, 0).empty());
}

}  // namespace
}  // namespace velmora
