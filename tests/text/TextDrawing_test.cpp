// Text drawn through the software renderer: each character's sprite shows its cell of
// the atlas page where the layout put it, and a per-character fade shows half-way.
#include <gtest/gtest.h>

#include "render/CGdiRenderer.h"
#include "render/CSurface.h"
#include "text/CTextLayer.h"
#include "text/TextSprites.h"

namespace velmora {
namespace {

// An 8-pixel font on one 16 x 8 page: 'A' is a white cell, 'B' a red one.
class PageGlyphs : public IGlyphSource {
 public:
  PageGlyphs() : m_page(std::make_shared<CSurface>()) {
    m_page->createPixels(16, 8, ISurface::FORMAT_ARGB, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        std::uint8_t* p = m_page->getRow(y) + x * 4;
        p[0] = x < 8 ? 255 : 0, p[1] = x < 8 ? 255 : 0, p[2] = 255, p[3] = 255;
      }
  }
  int getCharsetMode() const override { return 2; }
  void setCharsetMode(int) override {}
  const std::string& getFace() const override { return m_face; }
  std::uint8_t getSize() const override { return 8; }
  std::uint8_t getStyle() const override { return 0; }
  bool setFont(const std::string& face, std::uint8_t, bool, bool, bool, bool) override {
    m_face = face;
    return false;
  }
  void setEffects(bool, bool) override {}
  TGlyphCell getChar(std::uint32_t code, std::uint32_t, std::uint32_t, std::uint32_t) override {
    if (code != 'A' && code != 'B') return {};
    return {m_page, TRect<float>(code == 'A' ? 0 : 8, 0, 8, 8)};
  }

 private:
  std::shared_ptr<CSurface> m_page;
  std::string m_face;
};

std::uint32_t pixel(ISurface& surface, int x, int y) {
  return surface.getPixel(TPoint<int>(x, y)) & 0xFFFFFF;
}

// A clipped image layer is resampled, which may leave an opaque colour 1 below full.
void expectColor(ISurface& surface, int x, int y, std::uint32_t rgb) {
  const std::uint32_t got = pixel(surface, x, y);
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(int((got >> shift) & 0xFF), int((rgb >> shift) & 0xFF), 2) << x << ", " << y;
}

TEST(TextDrawing, CharactersShowTheirCellsWhereTheyAreLaidOut) {
  auto renderer = CGdiRenderer::create();
  ASSERT_FALSE(renderer->initialize(std::make_shared<CHeadlessWindow>(40, 16)));
  renderer->fill(0xFF000000);
  CTweenRegistry tweens;
  CTextLayer text(std::make_shared<PageGlyphs>(), makeImageSpriteFactory(renderer), tweens);
  CFontProperty& p = text.property();
  p.size = 8;
  p.rubysize = 0;
  p.left = 4;
  p.top = 2;
  p.kerning = 2;
  ASSERT_EQ(text.print("AB"), 2);

  CTextLayer::CTweenInfo fade;
  fade.param = CTextLayer::CTweenInfo::ALPHA;
  fade.diff = -1;
  fade.time = 100;
  text.applyTweens({fade}, false);
  tweens.update(0);  // the fade starts
  tweens.update(50);
  text.updateTree(CMatrix2D(), 1);
  text.drawTree(CMatrix2D(), 1);
  expectColor(*renderer, 4, 2, 0x7F7F7F);
  expectColor(*renderer, 14, 2, 0x7F0000);

  tweens.update(100);
  renderer->fill(0xFF000000);
  text.drawTree(CMatrix2D(), 1);
  EXPECT_EQ(pixel(*renderer, 3, 5), 0x000000u);
  expectColor(*renderer, 4, 2, 0xFFFFFF);
  expectColor(*renderer, 11, 9, 0xFFFFFF);
  EXPECT_EQ(pixel(*renderer, 12, 5), 0x000000u) << "the kerning gap";
  expectColor(*renderer, 14, 2, 0xFF0000);
  expectColor(*renderer, 21, 9, 0xFF0000);
  EXPECT_EQ(pixel(*renderer, 22, 5), 0x000000u);
  EXPECT_EQ(pixel(*renderer, 14, 10), 0x000000u);

  // A drawn text is clean until a character changes, so the stage redraws only then.
  text.clearConsumedDirty();
  EXPECT_EQ(text.getDirty(), 0u);
  text.lines()[0]->blocks()[0]->base[1]->setAlpha(0.5f);
  EXPECT_NE(text.getDirty(), 0u);
}

}  // namespace
}  // namespace velmora
