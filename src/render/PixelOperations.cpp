// The pixel operations. Each per-pixel mode is one small function over a B, G, R, A
// pixel, run over every row through getRow; "blend" hands the placed rows to the
// software renderer's normal-mode, full-alpha blit, which is exactly the composition the
// edit needs for every pair of 32-bit formats.
#include "render/PixelOperations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/TRect.h"
#include "core/TagValues.h"
#include "render/Blit.h"
#include "render/CSurfaceLock.h"
#include "render/CSurfaceManager.h"
#include "render/IGraphicsRenderer.h"

namespace velmora {

namespace {

// Positions further out than this cannot meet any surface; clamping keeps TRect sums in range.
constexpr long kMaxOffset = 1L << 30;

// These are plain ints, so the sums in addPixel cannot wrap before they are clamped.
struct TColorBytes {
  int b, g, r, a;
};

// Example: 0x80FF4020 gives b 32, g 64, r 255, a 128.
TColorBytes splitColor(std::uint32_t color) {
  return {int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF), int(color >> 24)};
}

// An absent parameter reads as an empty string.
std::string parameter(const TagParameters& parameters, const char* name) {
  auto it = parameters.find(name);
  return it == parameters.end() ? std::string() : it->second;
}

// A decimal position parameter; absent or unreadable text is 0 (the leading number counts).
int readOffset(const TagParameters& parameters, const char* name) {
  return int(std::clamp(long(tagvalue::integer(parameter(parameters, name))), -kMaxOffset, kMaxOffset));
}

// Inverts B, G and R (200 becomes 55) and leaves alpha as it is.
void negativePixel(std::uint8_t* p, const TColorBytes&) {
  p[0] = std::uint8_t(255 - p[0]);
  p[1] = std::uint8_t(255 - p[1]);
  p[2] = std::uint8_t(255 - p[2]);
}

// A truncated weighted sum of G, R and B. The weights add up to just over 1, so white gives about
// 255.0003 and the min holds the result at 255. Alpha is kept.
void grayPixel(std::uint8_t* p, const TColorBytes&) {
  const float v = float(p[1]) * 0.586611f + float(p[2]) * 0.298912f + float(p[0]) * 0.114478f;
  const std::uint8_t grey = std::uint8_t(std::min(int(v), 255));
  p[0] = p[1] = p[2] = grey;
}

// The same luminance is scaled by 240, 200 and 145 over 256 for R, G and B, so white becomes R
// 239, G 199, B 144. Alpha is kept.
void sepiaPixel(std::uint8_t* p, const TColorBytes&) {
  const float c = float(p[2]) * 0.298912f + float(p[1]) * 0.586611f + float(p[0]) * 0.114478f;
  p[2] = std::uint8_t(std::min(int(c * 240.0f) >> 8, 255));
  p[1] = std::uint8_t(std::min(int(c * 200.0f) >> 8, 255));
  p[0] = std::uint8_t(std::min(int(c * 145.0f) >> 8, 255));
}

// A saturating add on all four bytes, alpha included: 200 plus 100 gives 255.
void addPixel(std::uint8_t* p, const TColorBytes& c) {
  p[0] = std::uint8_t(std::min(p[0] + c.b, 255));
  p[1] = std::uint8_t(std::min(p[1] + c.g, 255));
  p[2] = std::uint8_t(std::min(p[2] + c.r, 255));
  p[3] = std::uint8_t(std::min(p[3] + c.a, 255));
}

// Scales B, G and R by the colour bytes over 256. A colour byte of 255 maps 255 to 254 (65025 >>
// 8). Alpha is kept.
void multiplyPixel(std::uint8_t* p, const TColorBytes& c) {
  p[0] = std::uint8_t((p[0] * c.b) >> 8);
  p[1] = std::uint8_t((p[1] * c.g) >> 8);
  p[2] = std::uint8_t((p[2] * c.r) >> 8);
}

using PixelFunction = void (*)(std::uint8_t*, const TColorBytes&);

// An unknown mode gives nullptr, which applyPixelOperation answers with an empty message and no
// change. "blend" is dispatched before this.
PixelFunction pixelFunction(const std::string& mode) {
  if (mode == "negative") return negativePixel;
  if (mode == "gray") return grayPixel;
  if (mode == "sepia") return sepiaPixel;
  if (mode == "add") return addPixel;
  if (mode == "multiply") return multiplyPixel;
  return nullptr;
}

// Makes a surface of the same size, format and flag through the renderer, or returns nullptr when
// that fails. Each row copies the smaller of the two pitches, and rows that either side lacks are
// skipped. Both surfaces stay locked until return.
std::shared_ptr<ISurface> copySurface(ISurface& surface, IGraphicsRenderer& renderer) {
  std::shared_ptr<ISurface> copy = renderer.createSurface();
  if (!copy ||
      copy->createPixels(surface.getWidth(), surface.getHeight(), surface.getFormat(), surface.getFlag()))
    return nullptr;
  CSurfaceLock copyLock(*copy);
  CSurfaceLock surfaceLock(surface);
  const std::size_t bytes = std::size_t(std::max(0, std::min(copy->getPitch(), surface.getPitch())));
  for (int y = 0; y < surface.getHeight(); ++y) {
    std::uint8_t* to = copy->getRow(y);
    const std::uint8_t* from = surface.getRow(y);
    if (to && from) std::memcpy(to, from, bytes);
  }
  return copy;
}

// Formats 1 and 2 both hold four bytes a pixel; grey is excluded.
bool is32Bit(const ISurface& surface) {
  return surface.getFormat() == ISurface::FORMAT_RGB || surface.getFormat() == ISurface::FORMAT_ARGB;
}

// Runs the function on each 4-byte pixel under one lock; an empty string means success. A row
// missing part way returns with the rows before it already changed.
std::string applyToEveryPixel(ISurface& surface, PixelFunction function, const TColorBytes& color) {
  if (!is32Bit(surface)) return pixelmessages::kNotEditable;
  CSurfaceLock lock(surface);
  const int width = surface.getWidth(), height = surface.getHeight();
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = surface.getRow(y);
    if (!row) return pixelmessages::kNotEditable;
    for (int x = 0; x < width; ++x) function(row + std::size_t(x) * 4, color);
  }
  return std::string();
}

std::string blend(ISurface& target, const TagParameters& parameters, CSurfaceManager& surfaces) {
  const std::string file = parameter(parameters, "file");
  std::shared_ptr<ISurface> source = file.empty() ? nullptr : surfaces.bindSurface(file);
  if (!source) return pixelmessages::kFileNotFound;
  // Our reference keeps the pixels alive; the binding itself goes back to the cache.
  surfaces.unbindSurface(source);
  CSurfaceLock sourceLock(*source);
  // A source whose rows are not available gives kEconomized.
  if (!source->getRow(0)) return pixelmessages::kEconomized;

  const TBlendPlacement place =
      computeBlendPlacement(readOffset(parameters, "left"), readOffset(parameters, "top"), source->getWidth(),
                            source->getHeight(), target.getWidth(), target.getHeight());
  // No overlap, or a grey surface on either side, leaves the target unchanged with no message.
  if (!place.valid || !is32Bit(target) || !is32Bit(*source)) return std::string();
  CSurfaceLock targetLock(target);
  std::uint8_t* targetRow = target.getRow(place.targetY);
  std::uint8_t* sourceRow = source->getRow(place.sourceY);
  if (!targetRow || !sourceRow) return std::string();

  // Both row pointers start at the placement's corner, and the pitches carry the blit to the
  // following rows.
  blit::TBlitRows rows;
  rows.source = sourceRow + std::size_t(place.sourceX) * 4;
  rows.sourcePitch = source->getPitch();
  rows.target = targetRow + std::size_t(place.targetX) * 4;
  rows.targetPitch = target.getPitch();
  rows.width = place.width;
  rows.height = place.height;
  // Layer mode 0 at full alpha. The alpha flags tell the blit which sides carry an alpha byte.
  blit::TBlitMode mode;
  mode.layerMode = 0;
  mode.alpha = 255;
  mode.sourceAlpha = source->getFormat() == ISurface::FORMAT_ARGB;
  mode.targetAlpha = target.getFormat() == ISurface::FORMAT_ARGB;
  blit::compose(rows, mode);
  return std::string();
}

}  // namespace

// Example: a 100×50 source at left -30, top 10 on a 200×40 target overlaps in 70×30. That gives
// sourceX 30, sourceY 0, targetX 0, targetY 10. With no overlap, place is returned before valid is
// set.
TBlendPlacement computeBlendPlacement(int left, int top, int sourceWidth, int sourceHeight, int targetWidth,
                                      int targetHeight) {
  const TRect<int> sourceRect(left, top, sourceWidth, sourceHeight);
  const TRect<int> targetRect(0, 0, targetWidth, targetHeight);
  const TRect<int> common = sourceRect.intersection(targetRect);
  TBlendPlacement place;
  if (common.width <= 0 || common.height <= 0) return place;
  place.sourceX = common.left - sourceRect.left;
  place.sourceY = common.top - sourceRect.top;
  place.targetX = common.left - targetRect.left;
  place.targetY = common.top - targetRect.top;
  place.width = common.width;
  place.height = common.height;
  place.valid = true;
  return place;
}

// Returns true on failure, like the loaders, and leaves color unchanged then.
bool parsePixelColor(const std::string& text, std::uint32_t& color) {
  tagvalue::TColour colour;
  if (tagvalue::colour(text, colour)) return true;
  color = colour.argb;
  return false;
}

// Only add and multiply read "color"; the other modes get zero bytes, which they ignore.
std::string applyPixelOperation(ISurface& surface, const TagParameters& parameters,
                                CSurfaceManager& surfaces) {
  const std::string mode = parameter(parameters, "mode");
  if (mode == "blend") return blend(surface, parameters, surfaces);
  const PixelFunction function = pixelFunction(mode);
  if (!function) return std::string();
  std::uint32_t color = 0;
  if ((mode == "add" || mode == "multiply") && parsePixelColor(parameter(parameters, "color"), color))
    return pixelmessages::kBadParameter;
  return applyToEveryPixel(surface, function, splitColor(color));
}

std::shared_ptr<ISurface> detachSurface(const std::shared_ptr<ISurface>& surface, CSurfaceManager& surfaces,
                                        IGraphicsRenderer& renderer) {
  // Others still show the file after our binding goes: edit a private copy. The copy is
  // made before the binding is released so that a failed copy changes nothing.
  if (surfaces.getReferenceCount(surface) > 1) {
    std::shared_ptr<ISurface> copy = copySurface(*surface, renderer);
    if (copy) surfaces.unbindSurface(surface);
    return copy;
  }
  // This is the only binding. Once released, the surface would sit in the cache under the file's
  // name, so it is removed too, and bindSurface cannot later hand out the edited pixels.
  surfaces.unbindSurface(surface);
  surfaces.removeFromCache(surface);
  return surface;
}

}  // namespace velmora
