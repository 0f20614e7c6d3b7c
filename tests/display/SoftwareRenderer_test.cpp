// Golden-image tests of the software renderer: small scenes drawn headless and compared
// with pixels computed here from the compositing and resampling formulas. Exact where
// the arithmetic is exact; resampled scenes allow 1 per channel (two rounded 8-bit
// interpolations against the float bilinear filter of the reference).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../render/ReferenceBlend.h"
#include "display/CLayer.h"
#include "render/CGdiRenderer.h"
#include "render/CSoftwareDrawCache.h"
#include "render/CSurface.h"

namespace velmora {
namespace {

using reference::Pixel;

// Unpacks a 32-bit pixel into channels from the low byte up: 0x04030201 gives {1, 2, 3, 4}. The
// colour-effect test treats these channels as blue, green, red and alpha.
Pixel pixelAt(ISurface& s, int x, int y) {
  const std::uint32_t v = s.getPixel(TPoint<int>(x, y));
  return {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)};
}

// The inverse of pixelAt, for comparing with raw getPixel results.
std::uint32_t pack(const Pixel& p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// Grey surfaces hold one byte per pixel and take only channel 0; other formats get the four
// channels written as the pixel's four bytes.
void setPixel(ISurface& s, int x, int y, const Pixel& p) {
  if (s.getFormat() == ISurface::FORMAT_GREY) {
    s.getRow(y)[x] = std::uint8_t(p[0]);
    return;
  }
  std::uint8_t* row = s.getRow(y) + x * 4;
  for (int c = 0; c < 4; ++c) row[c] = std::uint8_t(p[c]);
}

// A surface whose pixels come from a formula of (x, y).
std::shared_ptr<ISurface> pattern(int w, int h, int format, const std::function<Pixel(int, int)>& f) {
  auto s = std::make_shared<CSurface>();
  s->createPixels(w, h, format, 0);
  // Every pixel is written, so none keeps the value createPixels gave it.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) setPixel(*s, x, y, f(x, y));
  return s;
}

// The values vary: neighbouring pixels differ in every channel, and alpha runs through many levels
// (40 at the origin), so a misplaced or mis-blended pixel shows up.
Pixel sprite(int x, int y) {
  return {(x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * y * 7) & 255, (x * 29 + y * 17 + 40) & 255};
}
// An opaque backdrop with a different value per pixel, so the frame shows exactly where a layer
// did not draw.
Pixel background(int x, int y) {
  return {(x * 13) & 255, (y * 19) & 255, ((x + y) * 7) & 255, 255};
}

// The renderer is itself the frame buffer surface. Tests that try several settings call SetUp
// again for each one, which makes a new renderer and repaints the background.
class SoftwareRender : public ::testing::Test {
 protected:
  static constexpr int W = 48, H = 40;

  void SetUp() override {
    renderer = CGdiRenderer::create();
    // initialize returns false on success.
    ASSERT_FALSE(renderer->initialize(std::make_shared<CHeadlessWindow>(W, H)));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) setPixel(*renderer, x, y, background(x, y));
  }

  // Wraps a surface in an image layer bound to the current renderer.
  std::shared_ptr<CLayer> layerOf(const std::shared_ptr<ISurface>& surface) {
    auto layer =
        std::static_pointer_cast<CLayer>(std::dynamic_pointer_cast<CLayer>(createImageLayer(renderer)));
    layer->setSurface(surface);
    return layer;
  }

  // Compares the frame buffer with expected(x, y) (nullopt-like: a callback returning the
  // background where the layer does not reach).
  void expectFrame(const std::function<Pixel(int, int)>& expected, int tolerance, const std::string& scene) {
    // Reports at most five differing pixels, and for each only the first channel out of tolerance,
    // so a wrong scene does not flood the log.
    int failures = 0;
    for (int y = 0; y < H && failures < 5; ++y)
      for (int x = 0; x < W && failures < 5; ++x) {
        const Pixel got = pixelAt(*renderer, x, y), want = expected(x, y);
        for (int c = 0; c < 4; ++c)
          if (std::abs(got[c] - want[c]) > tolerance) {
            ADD_FAILURE() << scene << ": pixel (" << x << ", " << y << ") byte " << c << " is " << got[c]
                          << ", expected " << want[c];
            ++failures;
            break;
          }
      }
  }

  std::shared_ptr<CGdiRenderer> renderer;
};

// Positions round half up: 10.4 gives 10, 10.6 gives 11, and -3.4 gives floor(-2.9) = -3. At -3
// the layer's columns run from -3 to 4, so it must be cut at the left edge.
TEST_F(SoftwareRender, OpaqueImageLandsOnTheRoundedColumn) {
  for (float x : {10.4f, 10.6f, -3.4f}) {
    SetUp();
    auto layer = layerOf(pattern(8, 6, ISurface::FORMAT_RGB, sprite));
    layer->setX(x);
    layer->setY(5);
    layer->drawTree(CMatrix2D(), 1.0f);
    const int left = int(std::floor(x + 0.5f));
    expectFrame(
        [&](int px, int py) {
          const bool inside = px >= left && px < left + 8 && py >= 5 && py < 11;
          return inside ? sprite(px - left, py - 5) : background(px, py);
        },
        0, "x=" + std::to_string(x));
  }
}

// Every listed mode, with and without source alpha, at full and half layer alpha. Each combination
// starts from a fresh frame and must match the reference blend exactly.
TEST_F(SoftwareRender, EveryLayerModeWithAlphaAndOpaqueSources) {
  for (int mode : {0, 1, 2, 4})
    for (int format : {ISurface::FORMAT_RGB, ISurface::FORMAT_ARGB})
      for (float alpha : {1.0f, 0.5f}) {
        SetUp();
        auto layer = layerOf(pattern(16, 12, format, sprite));
        layer->setX(4);
        layer->setY(3);
        layer->setLayerMode(mode);
        layer->setAlpha(alpha);
        layer->drawTree(CMatrix2D(), 1.0f);
        // The layer alpha as an 8-bit value rounded half up: 0.5 gives 128 and 1.0 gives 255.
        const int a = int(std::floor(alpha * 255 + 0.5f));
        expectFrame(
            [&](int x, int y) {
              if (x < 4 || x >= 20 || y < 3 || y >= 15) return background(x, y);
              // The fresh-target test below passes true at this position, where its destination is
              // an alpha surface.
              return reference::blend(mode, format == ISurface::FORMAT_ARGB, a, false, sprite(x - 4, y - 3),
                                      background(x, y));
            },
            0,
            "mode " + std::to_string(mode) + " format " + std::to_string(format) + " alpha " +
                std::to_string(alpha));
      }
}

// Effects apply in the order negative, grey, multiply, each rounded to 8 bits, and the result is
// then composed with the sprite's own alpha. A multiply of 0 means no multiply; otherwise its low
// byte scales channel 0, the next byte channel 1 and the next channel 2. Rounding in grey and
// multiply allows 1 per channel.
TEST_F(SoftwareRender, ColourEffectsApplyBeforeCompositing) {
  struct Case {
    const char* name;
    bool negative, grey;
    std::uint32_t multiply;
    int tolerance;
  };
  for (const Case& c : {Case{"negative", true, false, 0, 0}, Case{"grey", false, true, 0, 1},
                        Case{"multiply", false, false, 0x80FF40, 1}, Case{"all", true, true, 0x336699, 1}}) {
    SetUp();
    auto layer = layerOf(pattern(10, 10, ISurface::FORMAT_ARGB, sprite));
    layer->setNegative(c.negative);
    layer->setGrayscale(c.grey);
    layer->setColorMultiply(c.multiply);
    layer->drawTree(CMatrix2D(), 1.0f);
    expectFrame(
        [&](int x, int y) {
          if (x >= 10 || y >= 10) return background(x, y);
          Pixel s = sprite(x, y);
          double b = s[0], g = s[1], r = s[2];
          if (c.negative) b = 255 - b, g = 255 - g, r = 255 - r;
          // Luma weights over red, green and blue, rounded half up and copied into all three
          // channels.
          if (c.grey) b = g = r = std::floor(0.298912 * r + 0.586611 * g + 0.114478 * b + 0.5);
          if (c.multiply) {
            // For example, b 200 with the factor 0x40 = 64 gives 200 * 64 / 255 = 50.2, which
            // rounds to 50.
            b = std::floor(b * (c.multiply & 0xFF) / 255.0 + 0.5);
            g = std::floor(g * ((c.multiply >> 8) & 0xFF) / 255.0 + 0.5);
            r = std::floor(r * ((c.multiply >> 16) & 0xFF) / 255.0 + 0.5);
          }
          return reference::blend(0, true, 255, false, Pixel{int(b), int(g), int(r), s[3]}, background(x, y));
        },
        c.tolerance, c.name);
  }
}

// The clip is x, y, width, height in surface pixels. A 6 x 4 piece from (5, 7) appears at the
// layer position, covering x 30-35 and y 2-5, and nothing else of the surface is drawn.
TEST_F(SoftwareRender, ClipShowsPartOfTheSurface) {
  auto layer = layerOf(pattern(20, 20, ISurface::FORMAT_RGB, sprite));
  layer->setClip(TRect<float>(5, 7, 6, 4));
  layer->setX(30);
  layer->setY(2);
  layer->drawTree(CMatrix2D(), 1.0f);
  expectFrame(
      [&](int x, int y) {
        if (x < 30 || x >= 36 || y < 2 || y >= 6) return background(x, y);
        return sprite(x - 30 + 5, y - 2 + 7);
      },
      0, "clip");
}

// The float bilinear filter over pixel centres, edges repeated, for the reference.
Pixel bilinear(const std::function<Pixel(int, int)>& f, int w, int h, double u, double v) {
  // u and v are in source pixels, and the half-pixel shift puts the sample points at pixel
  // centres. For example, u = 1.0 gives px 0.5, x0 0 and fx 0.5, an even mix of columns 0 and 1. A
  // u below 0.5 clamps to column 0, and the last column repeats past the right edge.
  const double px = u - 0.5, py = v - 0.5;
  int x0 = int(std::floor(px)), y0 = int(std::floor(py));
  double fx = px - x0, fy = py - y0;
  if (x0 < 0) x0 = 0, fx = 0;
  if (y0 < 0) y0 = 0, fy = 0;
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  Pixel out{};
  for (int c = 0; c < 4; ++c)
    out[c] = int(std::lround(f(x0, y0)[c] * (1 - fx) * (1 - fy) + f(x1, y0)[c] * fx * (1 - fy) +
                             f(x0, y1)[c] * (1 - fx) * fy + f(x1, y1)[c] * fx * fy));
  return out;
}

// Each frame pixel centre maps back through the scale: x = 6 gives u = 0.5 / 2.5 = 0.2, left of
// the first centre, so it samples column 0 alone. The layer covers x 6-25 and y 4-27.
TEST_F(SoftwareRender, ScaledImageIsFilteredBilinearly) {
  auto smooth = [](int x, int y) { return Pixel{x * 30, y * 30, 100 + x * 10, 255}; };
  auto layer = layerOf(pattern(8, 8, ISurface::FORMAT_RGB, smooth));
  layer->setX(6);
  layer->setY(4);
  layer->setXScale(2.5f);
  layer->setYScale(3.0f);
  layer->drawTree(CMatrix2D(), 1.0f);
  expectFrame(
      [&](int x, int y) {
        const double u = (x + 0.5 - 6) / 2.5, v = (y + 0.5 - 4) / 3.0;
        if (u < 0 || v < 0 || u >= 8 || v >= 8) return background(x, y);
        return bilinear(smooth, 8, 8, u, v);
      },
      1, "scale");
}

// Without filtering, each pixel of the prepared cache copies one source pixel. With a scale of 2
// by 3, the 5 x 4 surface becomes a 10 x 12 cache, and cache pixel (x, y) is source (x / 2, y / 3)
// by integer division.
TEST_F(SoftwareRender, UnfilteredResamplingTakesTheNearestPixel) {
  TDrawItem item;
  item.surface = pattern(5, 4, ISurface::FORMAT_ARGB, sprite);
  item.filter = false;
  CSoftwareDrawCache drawCache;
  for (bool rotated : {false, true}) {  // the unrotated row walk and the general walk (a slight shear)
    CMatrix2D world;
    world.translate(3, 2);
    world.b = rotated ? 1e-4f : 0.0f;  // enough to leave the unrotated walk
    world.scale(2, 3);
    item.world = world;
    // prepare builds the resampled image of the item against the current render target.
    drawCache.prepare(item, renderer->getRenderTarget().get());
    auto cache = drawCache.getRenderCache();
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->getWidth(), 10);
    ASSERT_EQ(cache->getHeight(), 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(cache->getPixel(TPoint<int>(x, y)), pack(sprite(x / 2, y / 3)))
            << x << "," << y << " " << rotated;
  }
}

// Quarter turns and mirrors move whole pixels, so no tolerance is allowed. The mirrored layer
// flips about its anchor at x 4, the middle of its 8 columns, so it stays on columns 30-37 with
// source column 7 at the left.
TEST_F(SoftwareRender, RightAngleRotationAndMirroringMoveWholePixels) {
  auto image = pattern(8, 8, ISurface::FORMAT_RGB, sprite);
  auto rotated = layerOf(image);
  rotated->setX(10);
  rotated->setY(10);
  rotated->setAnchorX(4);
  rotated->setAnchorY(4);
  rotated->setRotate(90);
  rotated->drawTree(CMatrix2D(), 1.0f);
  auto mirrored = layerOf(image);
  mirrored->setX(30);
  mirrored->setY(20);
  mirrored->setAnchorX(4);
  mirrored->setReverseX(true);
  mirrored->drawTree(CMatrix2D(), 1.0f);
  expectFrame(
      [&](int x, int y) {
        // Clockwise quarter turn about (14, 14): source (u, v) lands on (17 - v, 10 + u).
        if (x >= 10 && x < 18 && y >= 10 && y < 18) return sprite(y - 10, 17 - x);
        if (x >= 30 && x < 38 && y >= 20 && y < 28) return sprite(7 - (x - 30), y - 20);
        return background(x, y);
      },
      0, "rotate and mirror");
}

// A 30-degree turn about anchor (6, 6), placed at (18, 14), puts the pivot on screen at (24, 20).
// Only colour channels are checked, and only where the source point lies at least one pixel inside
// the edges. At least 60 pixels must qualify, so the skip cannot empty the test.
TEST_F(SoftwareRender, FreeRotationStaysNearTheReference) {
  auto smooth = [](int x, int y) { return Pixel{x * 20, y * 20, 255 - x * 10, 255}; };
  auto layer = layerOf(pattern(12, 12, ISurface::FORMAT_RGB, smooth));
  layer->setX(18);
  layer->setY(14);
  layer->setAnchorX(6);
  layer->setAnchorY(6);
  layer->setRotate(30);
  layer->drawTree(CMatrix2D(), 1.0f);
  // Pi is given to single precision.
  const double t = 30.0 / 180.0 * 3.1415927, cs = std::cos(t), sn = std::sin(t);
  int checked = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Inverse rotation of the pixel centre about the anchor at (24, 20).
      const double dx = x + 0.5 - 24, dy = y + 0.5 - 20;
      // For example, pixel (24, 20) has dx = dy = 0.5, so u is about 0.866 * 0.5 + 0.5 * 0.5 + 6 =
      // 6.68 and v about -0.25 + 0.433 + 6 = 6.18.
      const double u = cs * dx + sn * dy + 6, v = -sn * dx + cs * dy + 6;
      // Pixels near the edge depend on which side of the edge the fixed-point walk falls.
      if (u < 1 || v < 1 || u >= 11 || v >= 11) continue;
      const Pixel want = bilinear(smooth, 12, 12, u, v), got = pixelAt(*renderer, x, y);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1) << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 60);
}

// A grey mask turns the opaque image into an alpha source. The mask runs from 0 to 255 across the
// columns in steps of 17, and the expected alpha is (255 * (m + 1)) >> 8: m 0 gives 0, m 17 gives
// 4590 >> 8 = 17, and m 255 gives 255.
TEST_F(SoftwareRender, MaskMakesAnAlphaSource) {
  auto image = pattern(16, 16, ISurface::FORMAT_RGB, sprite);
  auto mask = std::make_shared<CSurface>();
  mask->createPixels(16, 16, ISurface::FORMAT_GREY, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) mask->getRow(y)[x] = std::uint8_t(x * 17);
  auto layer = layerOf(image);
  layer->setMask(mask);
  layer->setX(2);
  layer->setY(2);
  layer->drawTree(CMatrix2D(), 1.0f);
  expectFrame(
      [&](int x, int y) {
        if (x < 2 || x >= 18 || y < 2 || y >= 18) return background(x, y);
        Pixel s = sprite(x - 2, y - 2);
        s[3] = (255 * ((x - 2) * 17 + 1)) >> 8;
        return reference::blend(0, true, 255, false, s, background(x, y));
      },
      0, "mask");
}

// None of these layers may change a pixel: an image layer of a grey surface, a scale of 0 or -1,
// and a layer placed far off the left edge, unrotated and rotated.
TEST_F(SoftwareRender, LayersThatAreNotDrawn) {
  const std::uint32_t before = renderer->getPixel(TPoint<int>(1, 1));
  auto grey = layerOf(pattern(8, 8, ISurface::FORMAT_GREY, sprite));
  grey->drawTree(CMatrix2D(), 1.0f);
  auto flat = layerOf(pattern(8, 8, ISurface::FORMAT_RGB, sprite));
  flat->setXScale(0);
  flat->drawTree(CMatrix2D(), 1.0f);
  flat->setXScale(1);
  flat->setYScale(-1);
  flat->drawTree(CMatrix2D(), 1.0f);
  auto outside = layerOf(pattern(8, 8, ISurface::FORMAT_RGB, sprite));
  outside->setX(-100);
  outside->drawTree(CMatrix2D(), 1.0f);
  outside->setRotate(45);
  outside->drawTree(CMatrix2D(), 1.0f);
  EXPECT_EQ(renderer->getPixel(TPoint<int>(1, 1)), before);
  expectFrame(background, 0, "nothing drawn");
}

// With a pending clear, the first layer into a fresh target replaces pixels instead of blending.
// Inside the layer the sprite appears unchanged despite alpha 0.5, outside it the old fill becomes
// 0, and the pending clear is consumed.
TEST_F(SoftwareRender, FirstLayerIntoAFreshTargetReplacesItsPixels) {
  auto target = renderer->createSurface();
  target->createPixels(20, 20, ISurface::FORMAT_ARGB, 1);
  target->fill(0x7F123456);
  renderer->setRenderTarget(target);
  renderer->setPendingClear(1);
  auto layer = layerOf(pattern(6, 6, ISurface::FORMAT_ARGB, sprite));
  layer->setX(3);
  layer->setY(4);
  layer->setAlpha(0.5f);
  layer->drawTree(CMatrix2D(), 1.0f);
  EXPECT_EQ(renderer->getPendingClear(), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 3 && x < 9 && y >= 4 && y < 10;
      ASSERT_EQ(target->getPixel(TPoint<int>(x, y)), inside ? pack(sprite(x - 3, y - 4)) : 0u)
          << x << "," << y;
    }
  // The second layer composes normally, onto the alpha target.
  auto second = layerOf(pattern(6, 6, ISurface::FORMAT_ARGB, background));
  second->setX(3);
  second->setY(4);
  second->setAlpha(0.5f);
  second->drawTree(CMatrix2D(), 1.0f);
  // The second layer at half alpha (128) over the first layer's pixel (0, 0), with the
  // destination's alpha taken into account.
  const Pixel expected = reference::blend(0, true, 128, true, background(0, 0), sprite(0, 0));
  EXPECT_EQ(target->getPixel(TPoint<int>(3, 4)), pack(expected));
  // A null target sends drawing back to the renderer's own frame buffer.
  renderer->setRenderTarget(nullptr);
  EXPECT_EQ(renderer->getRenderTarget().get(), static_cast<ISurface*>(renderer.get()));
}

// clearConsumedDirty after each draw leaves only the next change pending. A scale of 2 on 8
// columns gives a 16-wide cache. Moving alone keeps the same cache object and only shifts its
// destination; turning negative rebuilds it.
TEST_F(SoftwareRender, PureMoveReusesTheCacheAndContentChangesRebuildIt) {
  auto layer = layerOf(pattern(8, 8, ISurface::FORMAT_ARGB, sprite));
  layer->setXScale(2);
  layer->drawTree(CMatrix2D(), 1.0f);
  layer->clearConsumedDirty();
  const auto* drawCache = dynamic_cast<const CSoftwareDrawCache*>(layer->getDrawCache());
  ASSERT_NE(drawCache, nullptr);
  const auto cache = drawCache->getRenderCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->getWidth(), 16);
  layer->setX(5);
  layer->drawTree(CMatrix2D(), 1.0f);
  layer->clearConsumedDirty();
  EXPECT_EQ(drawCache->getRenderCache(), cache);
  EXPECT_EQ(drawCache->getDestination().left, 5);
  layer->setNegative(true);
  layer->drawTree(CMatrix2D(), 1.0f);
  EXPECT_NE(drawCache->getRenderCache(), cache);
  // Unscaled and unrotated, without effects: the surface itself is the cache.
  auto plain = layerOf(pattern(8, 8, ISurface::FORMAT_ARGB, sprite));
  plain->drawTree(CMatrix2D(), 1.0f);
  const auto* plainCache = dynamic_cast<const CSoftwareDrawCache*>(plain->getDrawCache());
  ASSERT_NE(plainCache, nullptr);
  EXPECT_EQ(plainCache->getRenderCache(), plain->getSurface());
}

// A second initialize with the same size keeps the buffer pointer; a new width reallocates the
// buffer to width x height x 4 bytes.
TEST_F(SoftwareRender, InitialisingAgainKeepsTheFrameBufferUnlessTheSizeChanged) {
  const std::uint8_t* buffer = renderer->data();
  ASSERT_FALSE(renderer->initialize(std::make_shared<CHeadlessWindow>(W, H)));
  EXPECT_EQ(renderer->data(), buffer);
  ASSERT_FALSE(renderer->initialize(std::make_shared<CHeadlessWindow>(W + 8, H)));
  EXPECT_EQ(renderer->getWidth(), W + 8);
  EXPECT_EQ(renderer->getByteSize(), std::size_t(W + 8) * H * 4);
}

TEST_F(SoftwareRender, CaptureCopiesTheFrameBuffer) {
  CSurface shot;
  // The copy comes back in RGB format, pixel for pixel with the frame buffer.
  renderer->captureScreen(shot);
  ASSERT_EQ(shot.getWidth(), W);
  EXPECT_EQ(shot.getFormat(), ISurface::FORMAT_RGB);
  EXPECT_EQ(shot.getPixel(TPoint<int>(7, 9)), pack(background(7, 9)));
  // A window with no client area makes initialize fail, which it reports as true.
  EXPECT_TRUE(renderer->initialize(std::make_shared<CHeadlessWindow>(0, 10)));  // no client area
}

}  // namespace
}  // namespace velmora
