// The glyph renderer: face choice over the three font kinds, cell sizes and layers of
// each style, the cache, the atlas buckets and the blend arithmetic. A fake font with
// a one-pixel glyph shows exactly where each layer lands.
#include "text/CFontRenderer.h"

#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "file/Charset.h"
#include "text/CGlyphCache.h"
#include "text/GlyphCellPainter.h"

namespace velmora {
namespace {

// A face "fake": every character is a 4 x 4 cell with one opaque pixel at (1, 1);
// underline on row 3, strikeout on row 2, one row thick.
class FakeFont : public CFont {
 public:
  FakeFont() : CFont(CharsetUtf8) {}
  bool create(const std::string& face, int, std::uint8_t size, bool, bool) override {
    if (face != "fake") return fail("not fake");
    m_size = size;
    setLineMetrics(1, 2, 1, 3);
    return false;
  }
  bool getGlyph(std::uint32_t code, GlyphBitmap& glyph) override {
    ++calls;
    if (code == 0x7F) return true;
    glyph = GlyphBitmap();
    glyph.advance = glyph.cellHeight = 4;
    if (isBlankCharacter(m_charsetMode, code)) return false;
    glyph.pixels = &m_pixel;
    glyph.left = glyph.top = 1;
    glyph.width = glyph.rows = glyph.pitch = glyph.bytesPerPixel = 1;
    return false;
  }
  const char* kindName() const override { return "fake font"; }
  int calls = 0;

 private:
  std::uint8_t m_pixel = 255;
};

struct Pixel {
  int b, g, r, a;
  bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

Pixel cellPixel(const CClippedSurface& cell, int x, int y) {
  const std::uint8_t* p = cell.surface->getRow(int(cell.rect.top) + y) + (int(cell.rect.left) + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The cell drawn as text: '#' opaque glyph colour, 's' shadow, 'o' outline (all opaque),
// '.' clear, '?' anything else.
std::string picture(const CClippedSurface& cell, std::uint32_t color, std::uint32_t shadow,
                    std::uint32_t outline) {
  std::string out;
  // Blends truncate, so an opaque colour drawn over another layer may come out one or
  // two steps darker.
  auto near = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
  auto is = [&](const Pixel& p, std::uint32_t rgb) {
    return p.a >= 253 && near(p.r, int(rgb >> 16 & 255)) && near(p.g, int(rgb >> 8 & 255)) &&
           near(p.b, int(rgb & 255));
  };
  for (int y = 0; y < cell.height(); ++y) {
    for (int x = 0; x < cell.width(); ++x) {
      const Pixel p = cellPixel(cell, x, y);
      out += p.a == 0 ? '.' : is(p, color) ? '#' : is(p, shadow) ? 's' : is(p, outline) ? 'o' : '?';
    }
    out += '\n';
  }
  return out;
}

class FontRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { CGlyphCache::instance().resetForTests(); }
  std::shared_ptr<FakeFont> fake = std::make_shared<FakeFont>();
  std::shared_ptr<CFontRenderer> renderer =
      std::make_shared<CFontRenderer>(CharsetUtf8, std::vector<std::shared_ptr<CFont>>{fake}, nullptr);
  static constexpr std::uint32_t kColor = 0xFF0000, kShadow = 0x0000FF, kOutline = 0x00FF00;
};

TEST_F(FontRendererTest, EachStyleDrawsItsLayersWhereTheyBelong) {
  struct Case {
    const char* name;
    bool underline, strikeout, shadow, outline;
    const char* picture;
  };
  const Case cases[] = {
      {"plain", false, false, false, false, "....\n.#..\n....\n....\n"},
      {"underline", true, false, false, false, "....\n.#..\n....\n####\n"},
      {"strikeout", false, true, false, false, "....\n.#..\n####\n....\n"},
      // The shadow sits one pixel down and right; the cell grows by one.
      {"shadow", false, false, true, false, ".....\n.#...\n..s..\n.....\n.....\n"},
      // The outline spreads the glyph over 3 x 3 from its own corner; the glyph sits one
      // pixel in; the cell grows by two.
      {"outline", false, false, false, true, "......\n.ooo..\n.o#o..\n.ooo..\n......\n......\n"},
      // Both: the shadow three pixels in, under the outline; the cell grows by three.
      {"outline+shadow", false, false, true, true,
       ".......\n.ooo...\n.o#o...\n.ooo...\n....s..\n.......\n.......\n"},
      {"underline+shadow", true, false, true, false, ".....\n.#...\n..s..\n#####\nsssss\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(renderer->setFont("fake", 4, false, false, c.underline, c.strikeout));
    renderer->setShadow(c.shadow);
    renderer->setOutline(c.outline);
    const CClippedSurface cell = renderer->getChar(0x41, kColor, kShadow, kOutline);
    ASSERT_FALSE(cell.empty());
    EXPECT_EQ(picture(cell, kColor, kShadow, kOutline), c.picture);
  }
}

TEST_F(FontRendererTest, TheCacheSharesCellsAndKeysEveryColour) {
  ASSERT_FALSE(renderer->setFont("fake", 24, false, false, false, false));
  auto other =
      std::make_shared<CFontRenderer>(CharsetUtf8, std::vector<std::shared_ptr<CFont>>{fake}, nullptr);
  ASSERT_FALSE(other->setFont("fake", 24, false, false, false, false));
  const CClippedSurface first = renderer->getChar(0x41, kColor, 0, 0);
  const CClippedSurface second = other->getChar(0x41, kColor, 0, 0);  // another layer
  EXPECT_EQ(fake->calls, 1);
  EXPECT_EQ(first.surface, second.surface);
  EXPECT_EQ(first.rect.left, second.rect.left);
  // The shadow colour is part of the key even with the shadow off.
  const CClippedSurface third = renderer->getChar(0x41, kColor, 0x123456, 0);
  EXPECT_EQ(fake->calls, 2);
  EXPECT_NE(third.rect.left, first.rect.left);
  // No font or code 0: empty, and nothing asked. A failing glyph is not cached.
  EXPECT_TRUE(renderer->getChar(0, kColor, 0, 0).empty());
  EXPECT_TRUE(renderer->getChar(0x7F, kColor, 0, 0).empty());
  EXPECT_TRUE(renderer->getChar(0x7F, kColor, 0, 0).empty());
  EXPECT_EQ(fake->calls, 4);
}

TEST_F(FontRendererTest, BlanksAreTransparentUnlessUnderlined) {
  ASSERT_FALSE(renderer->setFont("fake", 4, false, false, false, false));
  const CClippedSurface plain = renderer->getChar(0x3000, kColor, 0, 0);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(picture(plain, kColor, 0, 0), "....\n....\n....\n....\n");
  ASSERT_FALSE(renderer->setFont("fake", 4, false, false, true, false));
  const CClippedSurface underlined = renderer->getChar(0x20, kColor, 0, 0);
  EXPECT_EQ(picture(underlined, kColor, 0, 0), "....\n....\n....\n####\n");
  EXPECT_NE(underlined.rect.left, plain.rect.left);  // a cell of its own, cached
  EXPECT_EQ(renderer->getChar(0x20, kColor, 0, 0).rect.left, underlined.rect.left);
}

TEST_F(FontRendererTest, SizeBucketsShareAtlasPages) {
  std::shared_ptr<ISurface> bucket1;
  for (int size = 8; size <= 16; ++size) {
    ASSERT_FALSE(renderer->setFont("fake", std::uint8_t(size), false, false, false, false));
    const CClippedSurface cell = renderer->getChar(0x41, kColor, 0, 0);
    if (size == 8) bucket1 = cell.surface;
    if (size < 16)
      EXPECT_EQ(cell.surface, bucket1) << size;
    else
      EXPECT_NE(cell.surface, bucket1);
  }
}

TEST_F(FontRendererTest, AFaceNoKindOpensKeepsThePreviousFontAndIsLogged) {
  test::LogCapture log;
  ASSERT_FALSE(renderer->setFont("fake", 4, false, false, false, false));
  EXPECT_TRUE(renderer->setFont("missing", 4, false, false, false, false));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("\"missing\""), std::string::npos);
  EXPECT_NE(log.lines[0].find("fake font: not fake"), std::string::npos);
  EXPECT_EQ(renderer->getCurrentFont(), fake);
}

TEST_F(FontRendererTest, FaceNamesPickTheKindsInOrder) {
  test::useTestFontConfiguration();
  test::TempFolder folder;
  folder.write("velmora-gothic.ttf", test::readBytes(test::gothicFontPath()));
  test::RftWriter rft("rft1", false);
  rft.add(0x41, test::greyPng(3, 24, [](int, int) { return 255; }));
  folder.write("VL Gothic_24.rft", rft.build());
  auto real =
      CFontRenderer::create(CharsetUtf8, std::make_shared<test::FolderFactory>(folder.path()), nullptr);
  const auto& fonts = real->getFonts();
  ASSERT_FALSE(real->setFont("velmora-gothic.ttf", 24, false, false, false, false));
  EXPECT_EQ(real->getCurrentFont(), fonts[0]);
  ASSERT_FALSE(real->setFont("VL Gothic", 24, false, false, false, false));  // the .rft shadows the face
  EXPECT_EQ(real->getCurrentFont(), fonts[1]);
  ASSERT_FALSE(real->setFont("VL Gothic", 20, false, false, false, false));
  EXPECT_EQ(real->getCurrentFont(), fonts[2]);
}

TEST_F(FontRendererTest, CellSizesOfTheStylesOnARealFace) {
  test::useTestFontConfiguration();
  auto real = CFontRenderer::create(CharsetUtf8,
                                    std::make_shared<test::FolderFactory>(test::demoFontFolder()), nullptr);
  struct Case {
    bool bold, italic, shadow, outline;
    int extraWidth, extraHeight;
  };
  // The system face synthesises bold one pixel wider; shadow adds 1 and outline 2.
  const Case cases[] = {{false, false, false, false, 0, 0}, {true, false, false, false, 1, 0},
                        {false, false, true, false, 1, 1},  {false, false, false, true, 2, 2},
                        {false, false, true, true, 3, 3},   {true, false, true, true, 4, 3}};
  for (const char* face : {"velmora-gothic.ttf", "Velmora Gothic"}) {
    int plainWidth = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(face) + (c.bold ? " bold" : "") + (c.shadow ? " shadow" : "") +
                   (c.outline ? " outline" : ""));
      ASSERT_FALSE(real->setFont(face, 24, c.bold, c.italic, false, false));
      real->setShadow(c.shadow);
      real->setOutline(c.outline);
      const CClippedSurface cell = real->getChar(0x6F22, 0xFFFFFF, 0, 0);
      ASSERT_FALSE(cell.empty());
      if (plainWidth == 0) plainWidth = cell.width();
      // The FreeType font draws a font file as it is: bold changes nothing there.
      const int boldWidth = std::string(face) == "velmora-gothic.ttf" && c.bold ? 1 : 0;
      EXPECT_EQ(cell.width(), plainWidth + c.extraWidth - boldWidth);
      EXPECT_EQ(cell.height(), 24 + c.extraHeight);
    }
  }
}

TEST(BlendOver, MatchesHandComputedValues) {
  struct Case {
    std::uint8_t before[4];
    std::uint32_t color;
    int coverage;
    std::uint8_t after[4];
  };
  const Case cases[] = {
      // Opaque over anything: a = 255, each channel c * 255 / 256 (truncated).
      {{10, 20, 30, 0}, 0xFFFFFF, 255, {254, 254, 254, 255}},
      // Half over opaque black: a = 128 + 255 * 127 / 256 = 254; red 255 * 128 / 256 = 127,
      // divided by 254 / 255 gives 127.5, truncated.
      {{0, 0, 0, 255}, 0xFF0000, 128, {0, 0, 127, 254}},
      // Nothing over transparent: alpha stays 0 and the colour bytes are kept.
      {{7, 8, 9, 0}, 0xFFFFFF, 0, {7, 8, 9, 0}},
      // Half over half: a = 128 + 128 * 127 / 256 = 191; blue ((200 * 128 / 256) * 127 / 256
      // + 100 * 128 / 256) / (191 / 255) = (49 + 50) / 0.749 = 132.2.
      {{200, 0, 0, 128}, 0x000064, 128, {132, 0, 0, 191}},
  };
  for (const Case& c : cases) {
    std::uint8_t pixel[4] = {c.before[0], c.before[1], c.before[2], c.before[3]};
    blendOver(pixel, c.color, c.coverage);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel[i], c.after[i]) << i;
  }
}

}  // namespace
}  // namespace velmora
