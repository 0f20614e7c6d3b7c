// Pixel operations on plain surfaces: every mode against values worked out here from
// the per-pixel formulas, colour parsing, blend placement and format pairs, bad
// parameters that must leave the surface alone, and detaching from the surface manager.
#include "render/PixelOperations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "render/CGdiRenderer.h"
#include "render/CSurface.h"
#include "render/CSurfaceManager.h"

namespace velmora {
namespace {

using Pixels = std::vector<std::uint32_t>;

// Tests the pixel operations applied through applyPixelOperation, which reports "" on success or
// one of the pixelmessages texts. Surfaces are built from vectors of 32-bit pixels whose bytes run
// blue, green, red, alpha from the low end. Named images come from an ImageShelf, which the
// fixture's CSurfaceManager calls to load them. expectedPixel and expectedBlend restate the
// per-pixel and compositing formulas, and the tests compare each surface pixel with them. The
// surface functions copy 4 bytes per pixel, so they are used only with the RGB and ARGB formats.
std::shared_ptr<CSurface> makeSurface(int width, int height, int format, const Pixels& pixels) {
  auto surface = std::make_shared<CSurface>();
  // createPixels returns false on success; pixels must hold width*height entries.
  EXPECT_FALSE(surface->createPixels(width, height, format, 0));
  std::memcpy(surface->data(), pixels.data(), pixels.size() * 4);
  return surface;
}

Pixels pixelsOf(CSurface& surface) {
  // Reads width*height four-byte pixels, so it gives whole rows only when rows carry no padding.
  Pixels out(std::size_t(surface.getWidth()) * surface.getHeight());
  std::memcpy(out.data(), surface.data(), out.size() * 4);
  return out;
}

// For example, pack(1, 2, 3, 4) gives 0x04030201.
std::uint32_t pack(int b, int g, int r, int a) {
  return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}
// Index 0 is blue and index 3 is alpha, matching pack.
int byteOf(std::uint32_t pixel, int index) {
  return int((pixel >> (8 * index)) & 0xFF);
}

// Images served by name to the surface manager; counts the loads of each name.
struct ImageShelf {
  // Each filler returns true on failure, like createPixels.
  std::map<std::string, std::function<bool(ISurface&)>> images;
  // Counted on every request, including names that are not on the shelf.
  std::map<std::string, int> loads;

  // An unknown name reports failure (true), so the manager gets nothing for it.
  bool load(ISurface& surface, const std::string& name) {
    ++loads[name];
    auto it = images.find(name);
    return it == images.end() || it->second(surface);
  }
  void add(const std::string& name, int width, int height, int format, Pixels pixels) {
    // Width, height, format and pixels are captured by value, so the filler outlives the caller's
    // vector.
    images[name] = [=](ISurface& s) {
      if (s.createPixels(width, height, format, 0)) return true;
      // Grey images take the low byte of each given pixel.
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const std::uint32_t pixel = pixels[std::size_t(y) * width + x];
          std::memcpy(s.getRow(y) + std::size_t(x) * s.getBytesPerPixel(), &pixel, s.getBytesPerPixel());
        }
      return false;
    };
  }
};

class PixelOperationsTest : public ::testing::Test {
 protected:
  // shelf is declared before renderer and manager, so it already exists when the manager's loader
  // lambda reaches it.
  PixelOperationsTest()
      : renderer(CGdiRenderer::create()),
        manager(
            renderer, [this](ISurface& s, const std::string& n) { return shelf.load(s, n); }, 1 << 24) {}

  std::string apply(ISurface& surface, TagParameters parameters) {
    return applyPixelOperation(surface, parameters, manager);
  }

  ImageShelf shelf;
  std::shared_ptr<CGdiRenderer> renderer;
  CSurfaceManager manager;
};

// Bytes chosen to hit the clamps and truncations: 0, 1, 0x7F, 0x80, 0xF0, 0xFF.
const Pixels kSample = {pack(0, 0, 0, 0),          pack(255, 255, 255, 255),     pack(0xF0, 0x10, 0x80, 0x40),
                        pack(1, 0x7F, 0xFE, 0xF0), pack(0x33, 0x99, 0xCC, 0x80), pack(200, 100, 50, 255)};

// The formulas, one pixel at a time, as the modes define them.
std::uint32_t expectedPixel(const std::string& mode, std::uint32_t pixel, std::uint32_t color) {
  int b = byteOf(pixel, 0), g = byteOf(pixel, 1), r = byteOf(pixel, 2), a = byteOf(pixel, 3);
  const int cb = byteOf(color, 0), cg = byteOf(color, 1), cr = byteOf(color, 2), ca = byteOf(color, 3);
  if (mode == "negative") return pack(255 - b, 255 - g, 255 - r, a);
  if (mode == "gray") {
    // The fractional part is truncated; white gives 255 × 1.000001, which becomes 255.
    const int v = int(float(g) * 0.586611f + float(r) * 0.298912f + float(b) * 0.114478f);
    return pack(v, v, v, a);
  }
  if (mode == "sepia") {
    const float c = float(r) * 0.298912f + float(g) * 0.586611f + float(b) * 0.114478f;
    // For c = 255 this gives 36975>>8 = 144, 51000>>8 = 199 and 61200>>8 = 239, so white becomes
    // pack(144, 199, 239, a).
    return pack(int(c * 145.0f) >> 8, int(c * 200.0f) >> 8, int(c * 240.0f) >> 8, a);
  }
  if (mode == "add")
    return pack(std::min(255, b + cb), std::min(255, g + cg), std::min(255, r + cr), std::min(255, a + ca));
  // The shift divides by 256, not 255, so 255 × 255 gives 254.
  if (mode == "multiply") return pack((b * cb) >> 8, (g * cg) >> 8, (r * cr) >> 8, a);
  // Any other mode leaves the pixel unchanged.
  return pixel;
}

TEST_F(PixelOperationsTest, EachPerPixelModeFollowsItsFormulaOnBothFormats) {
  struct Case {
    const char* mode;
    const char* colorText;
    std::uint32_t color;
  };
  // The third field is the parsed colour; six-digit text gets alpha FF, and "00000000" makes add
  // leave every byte alone.
  const Case cases[] = {
      {"negative", nullptr, 0},
      {"gray", nullptr, 0},
      {"sepia", nullptr, 0},
      {"add", "202020", 0xFF202020u},
      {"add", "80102030", 0x80102030u},
      {"add", "00000000", 0},
      {"multiply", "FFFFFF", 0xFFFFFFFFu},
      {"multiply", "0x80C040", 0xFF80C040u},
  };
  for (int format : {ISurface::FORMAT_RGB, ISurface::FORMAT_ARGB}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.mode) + " " + (c.colorText ? c.colorText : "") + " format " +
                   std::to_string(format));
      auto surface = makeSurface(3, 2, format, kSample);
      TagParameters parameters{{"mode", c.mode}};
      // Colour is set only when given; multiply without it is a bad parameter.
      if (c.colorText) parameters["color"] = c.colorText;
      EXPECT_EQ(apply(*surface, parameters), "");
      const Pixels result = pixelsOf(*surface);
      for (std::size_t i = 0; i < kSample.size(); ++i)
        EXPECT_EQ(result[i], expectedPixel(c.mode, kSample[i], c.color)) << "pixel " << i;
    }
  }
}

TEST_F(PixelOperationsTest, EdgeCasesOfTheModes) {
  // Negative twice restores the image exactly.
  auto surface = makeSurface(3, 2, ISurface::FORMAT_ARGB, kSample);
  apply(*surface, {{"mode", "negative"}});
  // Confirms that the first negation did change the sample, so that restoring it means something.
  EXPECT_NE(pixelsOf(*surface), kSample);
  apply(*surface, {{"mode", "negative"}});
  EXPECT_EQ(pixelsOf(*surface), kSample);

  // Multiplying by white turns 255 into 254 and leaves alpha alone.
  surface = makeSurface(1, 1, ISurface::FORMAT_ARGB, {0x80FFFFFFu});
  apply(*surface, {{"mode", "multiply"}, {"color", "FFFFFF"}});
  EXPECT_EQ(pixelsOf(*surface)[0], 0x80FEFEFEu);

  // Adding 202020 makes the pixel opaque and clamps each byte by itself.
  surface = makeSurface(1, 1, ISurface::FORMAT_ARGB, {pack(0xF0, 0x10, 0xE0, 0x00)});
  apply(*surface, {{"mode", "add"}, {"color", "202020"}});
  // 0xF0+0x20 and 0xE0+0x20 clamp to 0xFF, 0x10+0x20 gives 0x30, and the colour's implied alpha FF
  // makes alpha 0xFF.
  EXPECT_EQ(pixelsOf(*surface)[0], pack(0xFF, 0x30, 0xFF, 0xFF));
}

TEST(PixelColorTest, ParsesTheColourForms) {
  // Fewer than six digits give alpha 0, as in "ff" becoming 0x000000FF.
  const std::pair<const char*, std::uint32_t> good[] = {
      {"FF8000", 0xFFFF8000u},
      {"80FF8000", 0x80FF8000u},
      {"0x808080", 0xFF808080u},
      {"0X808080", 0xFF808080u},
      {"0x80FF0000", 0x80FF0000u},
      {"00000000", 0u},
      {"ff", 0x000000FFu},
      // Six characters but four digits: like every colour of the tags, only six digits
      // are opaque, so this one states alpha 0.
      {"0x1234", 0x00001234u},
  };
  for (const auto& [text, value] : good) {
    // Starting at 1 shows that "00000000" really writes 0.
    std::uint32_t color = 1;
    EXPECT_FALSE(parsePixelColor(text, color)) << text;
    EXPECT_EQ(color, value) << text;
  }
  // Rejected forms: empty text, a bare prefix, non-hex text, an embedded space, a sign, more than
  // eight digits, and a '#' prefix.
  for (const char* text : {"", "0x", "zzzzzz", "FF80 0", "-FF8000", "123456789", "0x123456789", "#FF8000"}) {
    std::uint32_t color = 0;
    EXPECT_TRUE(parsePixelColor(text, color)) << text;
  }
}

TEST_F(PixelOperationsTest, BadParametersReportAndChangeNothing) {
  // Ten digits are too many. A blend with no file reports kFileNotFound, as a missing file does.
  const std::pair<TagParameters, std::string> cases[] = {
      {{{"mode", "add"}, {"color", "zzzzzz"}}, pixelmessages::kBadParameter},
      {{{"mode", "multiply"}}, pixelmessages::kBadParameter},
      {{{"mode", "add"}, {"color", "FF80000000"}}, pixelmessages::kBadParameter},
      {{{"mode", "blend"}, {"file", "missing"}}, pixelmessages::kFileNotFound},
      {{{"mode", "blend"}}, pixelmessages::kFileNotFound},
      // An unknown mode (the names are case-sensitive) is silently nothing.
      {{{"mode", "Negative"}}, ""},
      {{{"mode", "invert"}}, ""},
      {{}, ""},
  };
  for (const auto& [parameters, message] : cases) {
    auto surface = makeSurface(3, 2, ISurface::FORMAT_ARGB, kSample);
    EXPECT_EQ(apply(*surface, parameters), message);
    // In every case, including the error ones, no pixel may change.
    EXPECT_EQ(pixelsOf(*surface), kSample);
  }
}

TEST_F(PixelOperationsTest, GreySurfacesAreRefusedWithoutBeingTouched) {
  auto grey = std::make_shared<CSurface>();
  ASSERT_FALSE(grey->createPixels(3, 1, ISurface::FORMAT_GREY, 0));
  std::memcpy(grey->data(), "\x10\x20\x30", 3);
  EXPECT_EQ(apply(*grey, {{"mode", "negative"}}), pixelmessages::kNotEditable);
  // The grey bytes must still be untouched after the refusal.
  EXPECT_EQ(std::memcmp(grey->data(), "\x10\x20\x30", 3), 0);
}

TEST(BlendPlacementTest, IntersectsSourceAndTarget) {
  // A 20×20 source at (-10,-10) loses its first 10 columns and rows, so source (10,10) lands on
  // target (0,0) with a 10×10 overlap.
  TBlendPlacement p = computeBlendPlacement(-10, -10, 20, 20, 100, 100);
  EXPECT_TRUE(p.valid);
  EXPECT_EQ(std::vector<int>({p.sourceX, p.sourceY, p.targetX, p.targetY, p.width, p.height}),
            std::vector<int>({10, 10, 0, 0, 10, 10}));
  // 95+20 passes the width of 100, leaving 5 columns; top 3 on a target height of 5 leaves 2 rows.
  p = computeBlendPlacement(95, 3, 20, 4, 100, 5);
  EXPECT_EQ(std::vector<int>({p.sourceX, p.sourceY, p.targetX, p.targetY, p.width, p.height}),
            std::vector<int>({0, 0, 95, 3, 5, 2}));
  // Placements that lie entirely right or left of the target, have zero width, or use huge offsets
  // that must not overflow into a valid result.
  EXPECT_FALSE(computeBlendPlacement(100, 0, 20, 20, 100, 100).valid);
  EXPECT_FALSE(computeBlendPlacement(-20, 0, 20, 20, 100, 100).valid);
  EXPECT_FALSE(computeBlendPlacement(0, 0, 0, 5, 100, 100).valid);
  EXPECT_FALSE(computeBlendPlacement(1 << 30, 1 << 30, 20, 20, 100, 100).valid);
}

TEST_F(PixelOperationsTest, BlendChangesOnlyThePlacedCornerFromTheSourcesLowerRight) {
  Pixels source(20 * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) source[y * 20 + x] = pack(x, y, 7, 255);
  shelf.add("tile", 20, 20, ISurface::FORMAT_RGB, source);
  auto target = makeSurface(100, 100, ISurface::FORMAT_RGB, Pixels(100 * 100, 0xFF112233u));
  EXPECT_EQ(apply(*target, {{"mode", "blend"}, {"file", "tile"}, {"left", "-10"}, {"top", "-10"}}), "");
  const Pixels result = pixelsOf(*target);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      // Target (x,y) must take source (x+10, y+10); everything else keeps the fill colour.
      const std::uint32_t expected = (x < 10 && y < 10) ? source[(y + 10) * 20 + x + 10] : 0xFF112233u;
      ASSERT_EQ(result[y * 100 + x], expected) << x << "," << y;
    }
  // The source went back to the cache: the binding is not kept.
  EXPECT_EQ(manager.getBoundSurfaces().count("tile"), 0u);
}

// The composition of one source pixel onto one target pixel, for each format pair.
std::uint32_t expectedBlend(int targetFormat, int sourceFormat, std::uint32_t d, std::uint32_t s) {
  int out[4];
  for (int i = 0; i < 4; ++i) out[i] = byteOf(d, i);
  const int sa = byteOf(s, 3);
  // Two format-1 surfaces: the source pixel replaces the target pixel, alpha byte included.
  if (targetFormat == 1 && sourceFormat == 1) return s;
  if (targetFormat == 1 && sourceFormat == 2) {
    if (sa == 0) return d;
    for (int i = 0; i < 3; ++i) {
      const int diff = byteOf(s, i) - byteOf(d, i);
      // With s=0, d=255 and sa=128, (-255×128)>>8 floors -127.5 to -128, giving 127; the target's
      // alpha byte stays.
      out[i] = std::uint8_t(byteOf(d, i) + ((diff * sa) >> 8));  // arithmetic shift
    }
  } else if (targetFormat == 2 && sourceFormat == 1) {
    for (int i = 0; i < 3; ++i) out[i] = byteOf(s, i);
    // A source without alpha is copied over, and the result is made opaque.
    out[3] = 255;
  } else {
    const float k = float(255 - sa) / 255.0f;
    const float outAlpha = float(byteOf(d, 3)) * k + float(sa);
    // When almost no alpha results, the target is returned unchanged instead of dividing by it;
    // for example both alphas are 0 in pixel 0.
    if (outAlpha < 0.5f) return d;
    for (int i = 0; i < 3; ++i)
      out[i] = int((float(byteOf(s, i)) * float(sa) / 255.0f +
                    float(byteOf(d, i)) * (float(byteOf(d, 3)) / 255.0f) * k) /
                   (outAlpha / 255.0f));
    out[3] = int(outAlpha);
  }
  return pack(out[0], out[1], out[2], out[3]);
}

TEST_F(PixelOperationsTest, BlendComposesEachPairOfFormats) {
  const Pixels source = {pack(200, 10, 90, 0),     pack(200, 10, 90, 1), pack(0, 255, 128, 128),
                         pack(255, 255, 255, 255), pack(30, 60, 90, 77), pack(5, 250, 9, 200)};
  const Pixels target = {pack(10, 20, 30, 0), pack(100, 50, 250, 40), pack(255, 0, 64, 255),
                         pack(0, 0, 0, 0),    pack(77, 88, 99, 128),  pack(250, 5, 128, 1)};
  for (int sourceFormat : {1, 2}) {
    for (int targetFormat : {1, 2}) {
      SCOPED_TRACE("target " + std::to_string(targetFormat) + " source " + std::to_string(sourceFormat));
      const std::string name = "src" + std::to_string(sourceFormat);
      shelf.add(name, 6, 1, sourceFormat, source);
      // The same name is used for both target formats, so the cache is cleared to make the manager
      // load the source from the shelf again.
      manager.clearCache();
      auto surface = makeSurface(6, 1, targetFormat, target);
      EXPECT_EQ(apply(*surface, {{"mode", "blend"}, {"file", name}}), "");
      const Pixels result = pixelsOf(*surface);
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(result[i], expectedBlend(targetFormat, sourceFormat, target[i], source[i]))
            << "pixel " << i;
    }
  }
  // A fully transparent pixel on an alpha-0 target changes nothing.
  EXPECT_EQ(expectedBlend(2, 2, target[0], source[0]), target[0]);
}

TEST_F(PixelOperationsTest, BlendRefusesSourcesWithoutPixelsAndIgnoresGreyOnes) {
  // Reports success without creating pixels, which the blend treats as kEconomized.
  shelf.images["empty"] = [](ISurface&) { return false; };  // held without addressable rows
  shelf.add("grey", 1, 1, ISurface::FORMAT_GREY, {0xFFFFFFFFu});
  auto surface = makeSurface(3, 2, ISurface::FORMAT_RGB, kSample);
  EXPECT_EQ(apply(*surface, {{"mode", "blend"}, {"file", "empty"}}), pixelmessages::kEconomized);
  // A grey source is skipped with no message and no change.
  EXPECT_EQ(apply(*surface, {{"mode", "blend"}, {"file", "grey"}}), "");
  EXPECT_EQ(pixelsOf(*surface), kSample);
}

TEST_F(PixelOperationsTest, DetachCopiesSharedImagesAndTakesPrivateOnesOutOfTheCache) {
  shelf.add("pic", 2, 1, ISurface::FORMAT_ARGB, {0x80102030u, 0xFF405060u});
  auto first = manager.bindSurface("pic");
  auto second = manager.bindSurface("pic");
  ASSERT_EQ(first, second);
  // Two binds of one name share one cached surface with two references.
  ASSERT_EQ(manager.getReferenceCount(first), 2);

  // Shared: a private copy with the same pixels; the other user keeps the original.
  auto copy = detachSurface(first, manager, *renderer);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, first);
  EXPECT_EQ(manager.getReferenceCount(first), 1);
  EXPECT_EQ(copy->getFormat(), ISurface::FORMAT_ARGB);
  EXPECT_EQ(copy->getPixel({1, 0}), 0xFF405060u);
  applyPixelOperation(*copy, {{"mode", "negative"}}, manager);
  // Negating the copy must leave the original's pixel as it was.
  EXPECT_EQ(first->getPixel({1, 0}), 0xFF405060u);

  // Last user: the very surface, forgotten by the cache, so the file loads afresh.
  auto same = detachSurface(second, manager, *renderer);
  EXPECT_EQ(same, second);
  EXPECT_TRUE(manager.getCachedSurfaces().empty());
  applyPixelOperation(*same, {{"mode", "negative"}}, manager);
  auto fresh = manager.bindSurface("pic");
  EXPECT_NE(fresh, same);
  EXPECT_EQ(fresh->getPixel({1, 0}), 0xFF405060u);
  // Binding again must load from the shelf a second time, not hand back the negated surface.
  EXPECT_EQ(shelf.loads["pic"], 2);
}

}  // namespace
}  // namespace velmora
