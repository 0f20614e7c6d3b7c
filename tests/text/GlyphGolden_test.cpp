// Golden image: one line of text per style and colour combination, drawn cell by cell
// through the software renderer as message layers will draw it, compared with the
// committed picture (at most 2 apart per channel). VELMORA_UPDATE_GOLDEN=1 rewrites the
// picture instead; look at it before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TextTestSupport.h"
#include "display/CLayer.h"
#include "file/Charset.h"
#include "render/CGdiRenderer.h"
#include "text/CFontRenderer.h"
#include "text/CGlyphCache.h"

namespace velmora {
namespace {

// One row of the picture: the face name given to setFont, the six style switches (the first four
// go to setFont, shadow and outline to their own setters) and the three 0xRRGGBB colours passed to
// getChar.
struct Line {
  const char* face;
  bool bold, italic, underline, strikeout, shadow, outline;
  std::uint32_t color, shadowColor, outlineColor;
};

// Each row adds kLineHeight rows to the image, so adding or removing one changes kHeight and needs
// a rewritten golden picture; the last row names the committed font file instead of the family, so
// both kinds of face name are drawn.
const Line kLines[] = {
    {"Velmora Gothic", false, false, false, false, false, false, 0xFFFFFF, 0, 0},
    {"Velmora Gothic", false, false, false, false, false, false, 0xFFA030, 0, 0},
    {"Velmora Gothic", true, false, false, false, false, false, 0xFFFFFF, 0, 0},
    {"Velmora Gothic", false, true, false, false, false, false, 0xFFFFFF, 0, 0},
    {"Velmora Gothic", false, false, true, false, false, false, 0x80FF80, 0, 0},
    {"Velmora Gothic", false, false, false, true, false, false, 0xFF8080, 0, 0},
    {"Velmora Gothic", false, false, false, false, true, false, 0xFFFFFF, 0x000000, 0},
    {"Velmora Gothic", false, false, false, false, false, true, 0xFFFFFF, 0, 0xC00000},
    {"Velmora Gothic", false, false, false, false, true, true, 0xFFFF00, 0x000000, 0x0000C0},
    {"Velmora Gothic", true, true, true, true, true, true, 0x202020, 0x808080, 0xFFFFFF},
    {"velmora-gothic.ttf", false, false, false, false, false, false, 0xFFFFFF, 0, 0},
};
// Mixes Latin, kana, kanji, the CJK brackets and punctuation, and letters that reach below the
// baseline, so every row exercises wide cells, narrow cells and descenders.
const char* const kText = u8"Velmora あいう漢字「」、。gjy_";

// 32 rows per line for a 24-pixel font, plus 4 pixels of margin above and below: 32 * 11 + 8 = 360
// rows.
constexpr int kWidth = 480, kLineHeight = 32, kHeight = kLineHeight * int(std::size(kLines)) + 8;

// A gradient rather than a flat colour, so any blending error shows against varying pixels: red
// runs from 20 at y = 0 to 79 at y = 359, green from 40 at x = 0 to 119 at x = 479, blue stays 90,
// alpha is opaque.
std::uint32_t backgroundAt(int x, int y) {
  return 0xFF000000u | std::uint32_t(20 + y * 60 / kHeight) << 16 | std::uint32_t(40 + x * 80 / kWidth) << 8 |
         90u;
}

TEST(GlyphGolden, EveryStyleAndColourLine) {
  // Limits face lookup to the test faces, so the family-name rows resolve the same on every
  // machine.
  test::useTestFontConfiguration();
  // The glyph cache is a process-wide instance; clearing it keeps cells made by earlier tests out
  // of this picture.
  CGlyphCache::instance().resetForTests();
  auto gdi = CGdiRenderer::create();
  // initialize, like setFont and savePng below, returns false on success.
  ASSERT_FALSE(gdi->initialize(std::make_shared<CHeadlessWindow>(kWidth, kHeight)));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t v = backgroundAt(x, y);
      // Writes the background straight into the renderer's rows, 4 bytes per pixel, before any
      // layer is drawn.
      std::memcpy(gdi->getRow(y) + x * 4, &v, 4);
    }
  auto renderer =
      CFontRenderer::create(CharsetUtf8, std::make_shared<test::FolderFactory>(test::demoFontFolder()), gdi);
  const std::string text = kText;
  for (std::size_t n = 0; n < std::size(kLines); ++n) {
    const Line& line = kLines[n];
    ASSERT_FALSE(renderer->setFont(line.face, 24, line.bold, line.italic, line.underline, line.strikeout));
    renderer->setShadow(line.shadow);
    renderer->setOutline(line.outline);
    // Each line starts 4 pixels in and moves right by each cell's own width; there is no kerning
    // between cells.
    float x = 4;
    for (const char* p = text.data(); p < text.data() + text.size();) {
      std::size_t length = 0;
      // Decodes one character at p, never reading past the end, and reports how many bytes it used
      // so p can step to the next one.
      const std::uint32_t code = renderer->charCode(p, text.data() + text.size(), &length);
      p += length;
      const CClippedSurface cell = renderer->getChar(code, line.color, line.shadowColor, line.outlineColor);
      // An empty cell means the face gave no glyph for that code; the code is printed with the
      // failure.
      ASSERT_FALSE(cell.empty()) << code;
      // A fresh image layer per cell, showing only the cell's rect of the shared surface, as
      // message layers draw characters.
      auto layer = std::dynamic_pointer_cast<CLayer>(createImageLayer(gdi));
      layer->setSurface(cell.surface);
      layer->setClip(cell.rect);
      layer->setX(x);
      layer->setY(float(4 + int(n) * kLineHeight));
      // Identity matrix and opacity 1, so the cell lands at exactly (x, y) in renderer pixels.
      layer->drawTree(CMatrix2D(), 1.0f);
      x += float(cell.width());
    }
  }
  const std::string golden = std::string(VELMORA_TEST_DATA) + "/glyph_styles.png";
  // Only the exact value "1" switches to writing: the picture is saved at compression level 9 and
  // the comparison is skipped.
  if (const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
      update != nullptr && std::string(update) == "1") {
    test::Bytes png;
    ASSERT_FALSE(CPng::savePng(*gdi, png, 9));
    std::ofstream(golden, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    GTEST_SKIP() << "wrote " << golden;
  }
  // A missing file reads as no bytes, so decodeMemory fails and the assertion names the path.
  const test::Bytes png = test::readBytes(golden);
  CSurface expected;
  ASSERT_FALSE(CPng::decodeMemory(expected, png.data(), png.size())) << golden;
  ASSERT_EQ(expected.getWidth(), kWidth);
  ASSERT_EQ(expected.getHeight(), kHeight);
  // Stops after five bad pixels to keep the output short; only the three colour bytes are
  // compared, alpha is not. A difference of 3, e.g. 130 against 127, fails.
  int failures = 0;
  for (int y = 0; y < kHeight && failures < 5; ++y)
    for (int x = 0; x < kWidth && failures < 5; ++x)
      for (int c = 0; c < 3; ++c) {
        const int got = gdi->getRow(y)[x * 4 + c], want = expected.getRow(y)[x * 4 + c];
        if (std::abs(got - want) > 2) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": " << got << ", expected "
                        << want;
          ++failures;
          // Leaves the channel loop, so a pixel counts as one failure however many channels
          // differ.
          break;
        }
      }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A vertical line of an "@" face: each cell turned a quarter clockwise (as a vertical
// line turns its cells) and stacked top to bottom. Kana and kanji stand upright, the
// brackets and the full stop take their vertical forms, Latin letters lie on their side.
TEST(GlyphGolden, VerticalFaceColumn) {
  CGlyphCache::instance().resetForTests();
  // No renderer is given: cells are read back byte by byte from their surfaces and blended by
  // hand.
  auto renderer = CFontRenderer::create(
      CharsetUtf8, std::make_shared<test::FolderFactory>(test::demoFontFolder()), nullptr);
  ASSERT_FALSE(renderer->setFont("@velmora-gothic.ttf", 24, false, false, false, false));
  const std::string text = u8"「縦書き、テスト。」ABC";
  constexpr int kColumnWidth = 32, kColumnHeight = 320;
  CSurface column;
  // 32 columns wide for 24-pixel cells, with the background set to opaque 0xFF203040 before any
  // cell is blended in.
  column.createPixels(kColumnWidth, kColumnHeight, ISurface::FORMAT_ARGB, 0);
  column.fill(0xFF203040u);
  // After the turn a cell's width becomes its height in the column, so rows advance by the width.
  int top = 4;
  for (const char* p = text.data(); p < text.data() + text.size();) {
    std::size_t length = 0;
    const std::uint32_t code = renderer->charCode(p, text.data() + text.size(), &length);
    p += length;
    const CClippedSurface cell = renderer->getChar(code, 0xFFFFFF, 0, 0);
    ASSERT_FALSE(cell.empty());
    // Turned clockwise: cell (x, y) lands on column (height - 1 - y, x).
    for (int y = 0; y < cell.height(); ++y)
      for (int x = 0; x < cell.width(); ++x) {
        // The cell's rect is a float offset into its surface and is truncated to whole pixels.
        const std::uint8_t* in = cell.surface->getRow(int(cell.rect.top) + y) + (int(cell.rect.left) + x) * 4;
        // Cell row y lands on column x = 4 + height - 1 - y: for a 24-row cell, row 0 goes to x =
        // 27 and row 23 to x = 4, leaving a 4-pixel margin on the left.
        std::uint8_t* out = column.getRow(top + x) + (4 + cell.height() - 1 - y) * 4;
        // Source-over blend by the cell's alpha, e.g. source 255 at alpha 128 over 32 gives (32640
        // + 4064) / 255 = 143; the column's alpha byte is never written and stays opaque.
        for (int c = 0; c < 3; ++c) out[c] = std::uint8_t((in[c] * in[3] + out[c] * (255 - in[3])) / 255);
      }
    top += cell.width();
  }
  // The stacked cells must have ended inside the 320 rows.
  ASSERT_LE(top, kColumnHeight);
  const std::string golden = std::string(VELMORA_TEST_DATA) + "/glyph_vertical.png";
  if (const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
      update != nullptr && std::string(update) == "1") {
    test::Bytes png;
    ASSERT_FALSE(CPng::savePng(column, png, 9));
    std::ofstream(golden, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    GTEST_SKIP() << "wrote " << golden;
  }
  const test::Bytes png = test::readBytes(golden);
  CSurface expected;
  ASSERT_FALSE(CPng::decodeMemory(expected, png.data(), png.size())) << golden;
  ASSERT_EQ(expected.getHeight(), kColumnHeight);
  int failures = 0;
  for (int y = 0; y < kColumnHeight && failures < 5; ++y)
    for (int x = 0; x < kColumnWidth && failures < 5; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(column.getRow(y)[x * 4 + c] - expected.getRow(y)[x * 4 + c]) > 2) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c;
          ++failures;
          break;
        }
}

}  // namespace
}  // namespace velmora
