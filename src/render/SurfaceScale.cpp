// Tiling and bilinear scaling of surfaces (transitions' rule images, screenshots).
#include "render/SurfaceScale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/CSurface.h"
#include "render/CSurfaceLock.h"

namespace velmora {

bool tileSurface(ISurface& source, ISurface& target) {
  const int sw = source.getWidth(), sh = source.getHeight();
  const int bpp = source.getBytesPerPixel();
  if (sw < 1 || sh < 1 || bpp != target.getBytesPerPixel()) return true;
  CSurfaceLock sourceLock(source);
  CSurfaceLock targetLock(target);
  for (int y = 0; y < target.getHeight(); ++y) {
    const std::uint8_t* in = source.getRow(y % sh);
    std::uint8_t* out = target.getRow(y);
    if (!in || !out) return true;
    for (int x = 0; x < target.getWidth(); x += sw) {
      const int count = std::min(sw, target.getWidth() - x);
      std::memcpy(out + std::size_t(x) * bpp, in, std::size_t(count) * bpp);
    }
  }
  return false;
}

namespace {

// The 16.16 source position sampled for target index i when size pixels become count:
// pixel centres map onto pixel centres, so halving blends each pair of source pixels.
std::int64_t samplePosition(int i, int size, int count) {
  const std::int64_t position = ((std::int64_t(2 * i + 1) * size) << 16) / (2 * std::int64_t(count)) - 0x8000;
  return position < 0 ? 0 : position;
}

// One bilinear pass over a 32-bit area into a w x h surface of format 1; the right and
// bottom neighbours clamp at the area's edge.
bool scaleOnce(ISurface& source, const TRect<int>& area, ISurface& target, int w, int h) {
  const int aw = area.width, ah = area.height;
  if (target.createPixels(w, h, ISurface::FORMAT_RGB, 0)) return true;
  CSurfaceLock sourceLock(source);
  CSurfaceLock targetLock(target);
  for (int y = 0; y < h; ++y) {
    const std::int64_t posY = samplePosition(y, ah, h);
    const int y0 = int(posY >> 16), y1 = std::min(y0 + 1, ah - 1);
    const std::int64_t fy = posY & 0xFFFF;
    const std::uint8_t* row0 = source.getRow(area.top + y0);
    const std::uint8_t* row1 = source.getRow(area.top + y1);
    std::uint8_t* out = target.getRow(y);
    if (!row0 || !row1 || !out) return true;
    for (int x = 0; x < w; ++x) {
      const std::int64_t posX = samplePosition(x, aw, w);
      const int x0 = int(posX >> 16), x1 = std::min(x0 + 1, aw - 1);
      const std::int64_t fx = posX & 0xFFFF;
      const std::uint8_t* p00 = row0 + std::size_t(area.left + x0) * 4;
      const std::uint8_t* p10 = row0 + std::size_t(area.left + x1) * 4;
      const std::uint8_t* p01 = row1 + std::size_t(area.left + x0) * 4;
      const std::uint8_t* p11 = row1 + std::size_t(area.left + x1) * 4;
      for (int c = 0; c < 4; ++c) {
        const std::int64_t top = (p00[c] << 16) + (p10[c] - p00[c]) * fx;
        const std::int64_t bottom = (p01[c] << 16) + (p11[c] - p01[c]) * fx;
        const std::int64_t value = (top << 16) + (bottom - top) * fy;
        out[x * 4 + c] = std::uint8_t(value >> 32);
      }
    }
  }
  return false;
}

}  // namespace

bool scaleSurfaceBilinear(ISurface& source, const TRect<int>& area, ISurface& target, int width, int height) {
  if (width < 1 || height < 1 || source.getBytesPerPixel() != 4) return true;
  if (area.left < 0 || area.top < 0 || area.right >= source.getWidth() || area.bottom >= source.getHeight() ||
      area.width < 1 || area.height < 1)
    return true;
  // Halving steps keep every source pixel contributing to a strong reduction.
  CSurface stages[2];
  ISurface* current = &source;
  TRect<int> currentArea = area;
  for (int index = 0;; index ^= 1) {
    const int aw = currentArea.width, ah = currentArea.height;
    const bool halveX = width * 2 < aw, halveY = height * 2 < ah;
    if (!halveX && !halveY) break;
    const int hw = halveX ? (aw + 1) / 2 : aw, hh = halveY ? (ah + 1) / 2 : ah;
    if (scaleOnce(*current, currentArea, stages[index], hw, hh)) return true;
    current = &stages[index];
    currentArea = TRect<int>(0, 0, hw, hh);
  }
  return scaleOnce(*current, currentArea, target, width, height);
}

}  // namespace velmora
