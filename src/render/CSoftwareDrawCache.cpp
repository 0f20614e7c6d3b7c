// CSoftwareDrawCache: the mask transition alpha map, the render cache and the compose
// step of the software renderer.
#include "render/CSoftwareDrawCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "render/Blit.h"
#include "render/CSurface.h"
#include "render/CSurfaceLock.h"
#include "render/Resample.h"

namespace velmora {

namespace {

TRect<int> sourceRect(const TDrawItem& item) {
  if (item.clipped())
    return TRect<int>(int(item.clip.left), int(item.clip.top), int(item.clip.width), int(item.clip.height));
  return TRect<int>(0, 0, item.surface->getWidth(), item.surface->getHeight());
}

// Row addresses of a surface for the resampler, indexed by y up to the rectangle's bottom.
std::vector<const std::uint8_t*> rowTable(ISurface& surface, const TRect<int>& area) {
  // The table has bottom + 1 entries so that an absolute source y indexes it directly; rows above
  // top stay null, and an empty area gives an empty table.
  std::vector<const std::uint8_t*> rows(std::size_t(std::max(0, area.bottom + 1)), nullptr);
  for (int y = std::max(0, area.top); y <= area.bottom; ++y) rows[std::size_t(y)] = surface.getRow(y);
  return rows;
}

// Effects apply in order (negative, then grey, then multiply) to B, G and R only; the alpha byte
// is untouched.
void applyColorEffects(const TDrawItem& item, ISurface& cache) {
  const bool negative = item.negative, grey = item.grayscale;
  const std::uint32_t multiply = item.colorMultiply;
  // The multiply colour is read as 0x00RRGGBB, with its top byte ignored.
  const int mb = int(multiply & 0xFF), mg = int((multiply >> 8) & 0xFF), mr = int((multiply >> 16) & 0xFF);
  for (int y = 0; y < cache.getHeight(); ++y) {
    std::uint8_t* p = cache.getRow(y);
    for (int x = 0; x < cache.getWidth(); ++x, p += 4) {
      int b = p[0], g = p[1], r = p[2];
      if (negative) b = 255 - b, g = 255 - g, r = 255 - r;
      // The weights sum to 65535 and 32768 rounds; white stays (255 * 65535 + 32768) >> 16 = 255.
      if (grey) b = g = r = (19589 * r + 38443 * g + 7503 * b + 32768) >> 16;
      // A multiply value of 0 means no multiply rather than black. For example, 200 times channel
      // 128 gives (25600 + 127) / 255 = 100.
      if (multiply != 0) b = (b * mb + 127) / 255, g = (g * mg + 127) / 255, r = (r * mr + 127) / 255;
      p[0] = std::uint8_t(b), p[1] = std::uint8_t(g), p[2] = std::uint8_t(r);
    }
  }
}

// One source pixel in the walk's fixed-point units.
constexpr std::int64_t kFixedOne = 65536;

// True when the walk steps one source pixel per destination pixel, on whole pixels,
// without leaving the source: resampling then only copies, and copying is far cheaper
// (a rule transition draws a masked layer the size of the game every frame).
bool copiesWholePixels(const resample::TWalk& walk, const TRect<int>& area, int width, int height) {
  if (walk.xPerColumn != kFixedOne || walk.yPerRow != kFixedOne || walk.yPerColumn != 0 || walk.xPerRow != 0)
    return false;
  if (walk.x % kFixedOne != 0 || walk.y % kFixedOne != 0) return false;
  const std::int64_t x = walk.x / kFixedOne, y = walk.y / kFixedOne;
  // Every copied pixel must lie in the area; with area columns 0..99 and width 50, x = 60 fails
  // because 60 + 49 = 109.
  return x >= area.left && y >= area.top && x + width - 1 <= area.right && y + height - 1 <= area.bottom;
}

// The copy for such a walk; with a mask, each alpha is scaled as the resampling path
// scales it (an opaque surface counts as alpha 255).
void copyWholePixels(const std::uint8_t* const* rows, const std::uint8_t* const* maskRows, int left, int top,
                     bool opaqueSurface, ISurface& cache) {
  const int width = cache.getWidth();
  for (int y = 0; y < cache.getHeight(); ++y) {
    // Both the surface rows and the mask rows are indexed by absolute source position.
    const std::uint8_t* from = rows[top + y] + std::size_t(left) * 4;
    std::uint8_t* to = cache.getRow(y);
    if (maskRows == nullptr) {
      std::memcpy(to, from, std::size_t(width) * 4);
      continue;
    }
    const std::uint8_t* mask = maskRows[top + y] + left;
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, from + std::size_t(x) * 4, 4);
      const std::uint32_t alpha = opaqueSurface ? 255u : pixel >> 24;
      // alpha * (mask + 1) >> 8 keeps 255 at mask 255 and gives 0 at mask 0; at mask 127 and alpha
      // 255 it gives 127.
      pixel = (pixel & 0x00FFFFFFu) | ((alpha * (std::uint32_t(mask[x]) + 1)) >> 8) << 24;
      std::memcpy(to + std::size_t(x) * 4, &pixel, 4);
    }
  }
}

}  // namespace

void CSoftwareDrawCache::updateMaskAlphaMap(const TDrawItem& item) {
  // A negative maskVague means the raw mask is used directly and no alpha map is built.
  if (!item.mask || item.maskVague < 0) return;
  const int w = item.mask->getWidth(), h = item.mask->getHeight();
  const bool sizeChanged =
      !m_maskAlphaMap || m_maskAlphaMap->getWidth() != w || m_maskAlphaMap->getHeight() != h;
  // The map is recomputed only when the mask size, maskVague or maskStep differ from the values
  // recorded at the last fill.
  if (!sizeChanged && m_maskMapVague == item.maskVague && m_maskMapStep == item.maskStep) return;
  if (sizeChanged) {
    m_maskAlphaMap = std::make_shared<CSurface>();
    if (m_maskAlphaMap->createPixels(w, h, ISurface::FORMAT_GREY, 0)) {
      // When the map cannot be allocated it is dropped, and resample falls back to the raw mask.
      m_maskAlphaMap.reset();
      return;
    }
  }
  // Mask values up to low map to 255 and those from high upward map to 0, with a linear ramp
  // between. With step 128 and vague 32, value 128 gives 32 * 256 / 64 = 128. With vague 0, every
  // value falls into the first two cases, so no division happens.
  const int low = item.maskStep - item.maskVague, high = item.maskStep + item.maskVague;
  std::uint8_t table[256];
  for (int m = 0; m < 256; ++m) {
    if (m <= low)
      table[m] = 255;
    else if (m >= high)
      table[m] = 0;
    else
      table[m] = std::uint8_t(std::min(255, (high - m) * 256 / (2 * item.maskVague)));
  }
  CSurfaceLock maskLock(*item.mask);
  CSurfaceLock mapLock(*m_maskAlphaMap);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = item.mask->getRow(y);
    std::uint8_t* out = m_maskAlphaMap->getRow(y);
    // Filling stops at the first missing row; rows below keep their earlier contents.
    if (!in || !out) break;
    for (int x = 0; x < w; ++x) out[x] = table[in[x]];
  }
  m_maskMapVague = item.maskVague;
  m_maskMapStep = item.maskStep;
}

void CSoftwareDrawCache::prepare(const TDrawItem& item, const ISurface* target) {
  if (!item.surface) return;
  // Work is done only when a rebuild was requested or the item's content changed.
  if (!m_rebuild && !item.contentChanged) return;
  const TRect<int> source = sourceRect(item);
  const float w = float(source.width), h = float(source.height);
  const CMatrix2D& world = item.world;
  // The destination holds every target pixel whose centre falls inside the transformed
  // source rectangle (its outer corners, so that enlarged edge pixels are not cut).
  const TPoint<float> corners[4] = {world.apply(0, 0), world.apply(w, 0), world.apply(0, h),
                                    world.apply(w, h)};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const auto& p : corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // first gives the index of the first pixel whose centre lies at or after v. It clamps to ±1e9 so
  // the int conversion stays in range. For example, 10.2 gives ceil(9.7) = 10, and a maxX of 20.7
  // gives 21, making pixel 20 the last one.
  const auto first = [](float v) { return int(std::ceil(std::max(-1.0e9f, std::min(v - 0.5f, 1.0e9f)))); };
  m_destination = TRect<int>::fromEdges(first(minX), first(minY), first(maxX) - 1, first(maxY) - 1);
  m_rebuild = false;
  // When nothing forces a redraw and a cache exists, only the destination moves and the cached
  // pixels are reused.
  if (!m_cutAtEdge && !item.contentChanged && m_renderCache) return;

  if (world.isIdentityLinear() && !item.clipped() && !item.mask && !item.hasColorEffect()) {
    // The surface itself serves as the cache without a copy, and m_destination alone places it.
    m_renderCache = item.surface;
    m_cutAtEdge = false;
    return;
  }
  const TRect<int> targetRect(0, 0, target ? target->getWidth() : 0, target ? target->getHeight() : 0);
  const TRect<int> visible = m_destination.intersection(targetRect);
  // A cache cut at the target edge is remembered, so a later move redraws it even when the content
  // is unchanged.
  m_cutAtEdge = visible != m_destination;
  // A cache of the same size that nobody else holds is refilled instead of reallocated.
  std::shared_ptr<ISurface> previous = std::move(m_renderCache);
  // The item's own surface, or a cache shared elsewhere, is never refilled in place.
  if (previous == item.surface || previous.use_count() != 1) previous.reset();
  if (visible.width <= 0 || visible.height <= 0 || item.surface->getFormat() == ISurface::FORMAT_GREY) {
    // No cache is left for off-target or grey surfaces; marking it as cut makes the next prepare
    // try again.
    m_cutAtEdge = true;
    return;
  }
  // The destination shrinks to the visible part, so the cache holds only on-target pixels.
  m_destination = visible;
  if (previous && previous->getWidth() == visible.width && previous->getHeight() == visible.height &&
      previous->getFormat() == item.surface->getFormat()) {
    m_renderCache = previous;
  } else {
    auto cache = std::make_shared<CSurface>();
    // If allocation fails, m_renderCache stays empty and compose draws nothing.
    if (cache->createPixels(visible.width, visible.height, item.surface->getFormat(), 0)) return;
    m_renderCache = cache;
  }
  resample(item);
  if (item.hasColorEffect()) applyColorEffects(item, *m_renderCache);
}

void CSoftwareDrawCache::resample(const TDrawItem& item) {
  ISurface& surface = *item.surface;
  ISurface& cache = *m_renderCache;
  const CMatrix2D inverse = CMatrix2D::inverse(item.world);
  // Destination pixel centres map to source positions in pixel-centre coordinates, so
  // mirrored and rotated images land on the same pixels as unrotated ones.
  TPoint<float> start = inverse.apply(float(m_destination.left) + 0.5f, float(m_destination.top) + 0.5f);
  // Subtracting the half pixel turns the centre position back into the sample coordinate the walk
  // starts from.
  start.x -= 0.5f, start.y -= 0.5f;
  // The clip origin is added because the walk addresses the full surface, not the clipped
  // rectangle.
  if (item.clipped()) start.x += item.clip.left, start.y += item.clip.top;
  resample::TWalk walk;
  walk.x = resample::toFixed(start.x), walk.y = resample::toFixed(start.y);
  walk.xPerColumn = resample::toFixed(inverse.a), walk.yPerColumn = resample::toFixed(inverse.c);
  walk.xPerRow = resample::toFixed(inverse.b), walk.yPerRow = resample::toFixed(inverse.d);

  CSurfaceLock surfaceLock(surface);
  const TRect<int> area =
      sourceRect(item).intersection(TRect<int>(0, 0, surface.getWidth(), surface.getHeight()));
  const std::vector<const std::uint8_t*> rows = rowTable(surface, area);
  const resample::TSource source{rows.data(), area.left, area.top, area.right, area.bottom};
  CSurfaceLock cacheLock(cache);
  const int width = cache.getWidth(), height = cache.getHeight();
  // A vague mask uses the precomputed alpha map when it exists; otherwise the raw mask is sampled.
  ISurface* maskSource = (item.maskVague >= 0 && m_maskAlphaMap) ? m_maskAlphaMap.get() : item.mask.get();
  std::optional<CSurfaceLock> maskLock;
  std::vector<const std::uint8_t*> maskRows;
  if (maskSource) {
    maskLock.emplace(*maskSource);
    maskRows = rowTable(*maskSource, area);
  }
  const bool opaqueSurface = surface.getFormat() == ISurface::FORMAT_RGB;
  // A mask smaller than the surface has no row for some source rows: resampled then.
  const bool maskCovers =
      !maskSource || (maskSource->getWidth() > area.right && maskSource->getHeight() > area.bottom);
  if (maskCovers && copiesWholePixels(walk, area, width, height)) {
    copyWholePixels(rows.data(), maskSource ? maskRows.data() : nullptr, int(walk.x / kFixedOne),
                    int(walk.y / kFixedOne), opaqueSurface, cache);
    return;
  }
  resample::resample32(source, walk, item.filter, {cache.getRow(0), cache.getPitch(), width, height});
  if (!maskSource) return;
  // The mask is sampled at the same positions, one row at a time, and scales the alpha.
  const resample::TSource mask{maskRows.data(), area.left, area.top, area.right, area.bottom};
  std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    resample::TWalk row = walk;
    // Each cache row starts its walk y rows further along, matching the positions resample32 used.
    row.x += y * walk.xPerRow, row.y += y * walk.yPerRow;
    resample::resample8(mask, row, item.filter, {line.data(), width, width, 1});
    std::uint8_t* out = cache.getRow(y);
    for (int x = 0; x < width; ++x, out += 4) {
      const int alpha = opaqueSurface ? 255 : out[3];
      // This is the same alpha scaling as copyWholePixels, so both paths give equal results.
      out[3] = std::uint8_t((alpha * (line[std::size_t(x)] + 1)) >> 8);
    }
  }
}

void CSoftwareDrawCache::compose(const TDrawItem& item, ISurface& target, int& pendingClear) {
  if (!m_renderCache) return;
  ISurface& cache = *m_renderCache;
  TRect<int> place = m_destination.intersection(TRect<int>(0, 0, target.getWidth(), target.getHeight()));
  if (place.width <= 0 || place.height <= 0) return;
  const int sourceX = place.left - m_destination.left, sourceY = place.top - m_destination.top;
  // The placed size is also limited to what the cache holds, starting from the offset into it.
  place.setWidth(std::min(place.width, cache.getWidth() - sourceX));
  place.setHeight(std::min(place.height, cache.getHeight() - sourceY));
  // Grey caches and grey targets are not composed.
  if (place.width <= 0 || place.height <= 0 || cache.getFormat() == ISurface::FORMAT_GREY) return;
  if (target.getFormat() == ISurface::FORMAT_GREY) return;

  CSurfaceLock targetLock(target);
  CSurfaceLock cacheLock(cache);
  blit::TBlitRows rows;
  rows.source = cache.getRow(sourceY) + std::size_t(sourceX) * 4;
  rows.sourcePitch = cache.getPitch();
  rows.target = target.getRow(place.top) + std::size_t(place.left) * 4;
  rows.targetPitch = target.getPitch();
  rows.width = place.width;
  rows.height = place.height;

  // With a clear pending, the cache is copied straight in, ignoring blend mode and opacity. The
  // target is cleared first unless the destination covers it entirely, and the pending clear is
  // then consumed.
  if (pendingClear == 1) {
    const bool covers = m_destination.left <= 0 && m_destination.top <= 0 &&
                        m_destination.right >= target.getWidth() - 1 &&
                        m_destination.bottom >= target.getHeight() - 1;
    if (!covers) target.clear();
    for (int y = 0; y < rows.height; ++y)
      std::memcpy(rows.target + y * rows.targetPitch, rows.source + y * rows.sourcePitch,
                  std::size_t(rows.width) * 4);
    pendingClear = 0;
    return;
  }
  blit::TBlitMode mode;
  mode.layerMode = item.mode;
  // Source alpha is honoured for ARGB caches and for any masked item, since the mask was folded
  // into the cache's alpha byte.
  mode.sourceAlpha = item.mask != nullptr || cache.getFormat() == ISurface::FORMAT_ARGB;
  // Opacity from 0 to 1 is rounded to 0..255; for example, 0.5 gives floor(128.0) = 128.
  mode.alpha = int(std::floor(item.alpha * 255.0f + 0.5f));
  mode.targetAlpha = target.getFormat() == ISurface::FORMAT_ARGB;
  blit::compose(rows, mode);
}

}  // namespace velmora
