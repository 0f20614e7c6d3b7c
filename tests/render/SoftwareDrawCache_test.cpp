// The software draw cache: the alpha map of a mask transition, read back through the
// render cache of an opaque surface.
#include <gtest/gtest.h>

#include <memory>

#include "render/CGdiRenderer.h"
#include "render/CSoftwareDrawCache.h"

namespace velmora {
namespace {

TEST(CSoftwareDrawCache, MaskTransitionAlphaMap) {
  auto renderer = CGdiRenderer::create();
  ASSERT_FALSE(renderer->initialize(std::make_shared<CHeadlessWindow>(256, 4)));
  auto surface = renderer->createSurface();
  surface->createPixels(256, 1, ISurface::FORMAT_ARGB, 0);
  auto mask = renderer->createSurface();
  mask->createPixels(256, 1, ISurface::FORMAT_GREY, 0);
  for (int m = 0; m < 256; ++m) mask->getRow(0)[m] = std::uint8_t(m);
  TDrawItem item;
  item.surface = surface;
  item.mask = mask;
  const int vague = 20, step = 100;
  item.maskVague = vague;
  item.maskStep = step;
  item.filter = false;
  CSoftwareDrawCache drawCache;
  drawCache.updateMaskAlphaMap(item);
  // Read the map back through a one-row render cache of an opaque surface, unfiltered.
  for (int x = 0; x < 256; ++x) surface->getRow(0)[x * 4 + 3] = 255;
  drawCache.prepare(item, renderer->getRenderTarget().get());
  auto cache = drawCache.getRenderCache();
  ASSERT_NE(cache, nullptr);
  for (int m = 0; m < 256; ++m) {
    const int map = m <= step - vague ? 255 : m >= step + vague ? 0 : (step + vague - m) * 256 / (2 * vague);
    EXPECT_EQ(cache->getRow(0)[m * 4 + 3], (255 * (map + 1)) >> 8) << m;
  }
}

}  // namespace
}  // namespace velmora
