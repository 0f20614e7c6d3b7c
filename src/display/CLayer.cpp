// CLayer: image-layer state, hit testing, the mask transition alpha map, the render
// cache (resampled in 16.16 fixed point with 8-bit bilinear weights, see Resample.h)
// and the draw step of the software renderer.
#include "display/CLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/LayerEvents.h"
#include "render/Blit.h"
#include "render/CSurface.h"
#include "render/Resample.h"

namespace velmora {

namespace {
const LayerHandler kNoHandler;
bool validKind(int kind) {
  return kind >= 0 && kind < LAYER_EVENT_COUNT;
}
}  // namespace

CLayer::CLayer(std::shared_ptr<IGraphicsRenderer> renderer) : m_renderer(std::move(renderer)) {}

std::shared_ptr<ILayer> createImageLayer(const std::shared_ptr<IGraphicsRenderer>& renderer) {
  return std::make_shared<CLayer>(renderer);
}

std::shared_ptr<IDisplayObject> CLayer::clone(bool copyState) const {
  auto copy = std::make_shared<CLayer>(m_renderer);
  if (!copyState) return copy;
  copy->copyStateFrom(*this);
  copy->m_surface = m_surface;
  copy->m_mask = m_mask;
  copy->m_maskVague = m_maskVague;
  copy->m_maskStep = m_maskStep;
  copy->m_clickableThreshold = m_clickableThreshold;
  copy->m_draggable = m_draggable;
  copy->m_dragArea = m_dragArea;
  for (int i = 0; i < LAYER_EVENT_COUNT; ++i) {
    copy->m_handlers[i] = m_handlers[i];
    copy->m_handlerEnabled[i] = m_handlerEnabled[i];
  }
  // The pointer state goes along, so that a page committed in place of this one does not
  // report a rollover for a pointer that has not moved.
  copy->m_hover = m_hover;
  copy->m_syncHover = m_syncHover;
  copy->m_lastPass = m_lastPass;
  copy->m_dragStartPointer = m_dragStartPointer;
  copy->m_dragStartPosition = m_dragStartPosition;
  copy->m_inverseWorld = m_inverseWorld;
  return copy;
}

// ---- ILayer ----

const LayerHandler& CLayer::getHandler(int kind) const {
  return validKind(kind) ? m_handlers[kind] : kNoHandler;
}

bool CLayer::getHandlerEnabled(int kind) const {
  return validKind(kind) && m_handlerEnabled[kind];
}

void CLayer::setHandler(int kind, const LayerHandler& handler) {
  if (!validKind(kind)) return;
  m_handlers[kind] = handler;
  // A rollout handler alone on a layer already under the pointer must not report a
  // rollover first; it starts from the pointer's current state.
  if (kind == LAYER_EVENT_ROLLOUT && !handler.empty() && !m_draggable) {
    bool others = false;
    for (int k = 0; k < LAYER_EVENT_COUNT; ++k)
      if (k != LAYER_EVENT_ROLLOUT && !m_handlers[k].empty()) others = true;
    if (!others) m_syncHover = true;
  }
}

void CLayer::setHandlerEnabled(int kind, bool enabled) {
  if (validKind(kind)) m_handlerEnabled[kind] = enabled;
}

void CLayer::beginDrag(const TPoint<float>& pointer) {
  if (!m_draggable) return;
  m_dragStartPointer = pointer;
  m_dragStartPosition = TPoint<float>(getX(), getY());
}

void CLayer::setSurface(const std::shared_ptr<ISurface>& surface) {
  m_surface = surface;
  m_mask.reset();
  m_maskAlphaMap.reset();
  m_renderCache.reset();
  markDirty(DIRTY_CONTENT);
}

void CLayer::setMask(const std::shared_ptr<ISurface>& mask) {
  if (mask) {
    if (!m_surface || m_surface->getFormat() == ISurface::FORMAT_GREY) return;
    if (mask->getWidth() != m_surface->getWidth() || mask->getHeight() != m_surface->getHeight() ||
        mask->getFormat() != ISurface::FORMAT_GREY)
      return;
  }
  m_mask = mask;
  m_maskAlphaMap.reset();
  markDirty(DIRTY_CONTENT);
}

void CLayer::setMaskTransition(int vague, int step) {
  if (vague == m_maskVague && step == m_maskStep) return;
  m_maskVague = vague;
  m_maskStep = step;
  markDirty(DIRTY_CONTENT);
}

// ---- geometry ----

float CLayer::getWidth() const {
  if (getClip().width != 0) return getClip().width;
  return m_surface ? float(m_surface->getWidth()) : 0.0f;
}

float CLayer::getHeight() const {
  if (getClip().height != 0) return getClip().height;
  return m_surface ? float(m_surface->getHeight()) : 0.0f;
}

void CLayer::updateWorldMatrix() {
  CDisplayObject::updateWorldMatrix();
  m_inverseWorld = CMatrix2D::inverse(getWorldMatrix());
  m_rebuild = true;
}

TRect<int> CLayer::sourceRect() const {
  const TRect<float>& clip = getClip();
  if (clip.width != 0 && clip.height != 0)
    return TRect<int>(int(clip.left), int(clip.top), int(clip.width), int(clip.height));
  return TRect<int>(0, 0, m_surface->getWidth(), m_surface->getHeight());
}

bool CLayer::hitTest(float px, float py) const {
  if (!m_surface) return false;
  const TPoint<float> local = m_inverseWorld.apply(px + 0.5f, py + 0.5f);
  if (local.x < 0 || local.y < 0 || local.x >= getWidth() || local.y >= getHeight()) return false;
  const TPoint<int> pixel(int(local.x + getClip().left), int(local.y + getClip().top));
  if (pixel.x < 0 || pixel.y < 0 || pixel.x >= m_surface->getWidth() || pixel.y >= m_surface->getHeight())
    return false;
  if (m_clickableThreshold <= 0) return true;
  const std::uint32_t value = m_surface->getPixel(pixel);
  const int alpha = m_surface->getFormat() == ISurface::FORMAT_GREY ? int(value & 0xFF) : int(value >> 24);
  return alpha >= m_clickableThreshold;
}

// ---- pointer events ----

void CLayer::fireIfLive(int kind) const {
  const CLayerEventScope* scope = CLayerEventScope::current();
  if (scope && handlerLive(kind)) scope->fire(kind, m_handlers[kind]);
}

void CLayer::onUpdate(const CMatrix2D&, float, std::uint32_t) {
  const CLayerEventScope* scope = CLayerEventScope::current();
  if (!scope) return;
  // A layer that missed the previous pass was hidden (or is new): it takes the pointer's
  // state as it is instead of reporting a rollover for a pointer that did not move.
  const bool appeared = m_lastPass + 1 != scope->pass();
  m_lastPass = scope->pass();
  if (!m_draggable && !handlerLive(LAYER_EVENT_CLICK) && !handlerLive(LAYER_EVENT_ROLLOVER) &&
      !handlerLive(LAYER_EVENT_ROLLOUT))
    return;
  const TLayerPointer& pointer = scope->pointer();
  // World matrices map into screen space, so the pointer is tested there.
  const bool hit = hitTest(scope->screenPointer().x, scope->screenPointer().y);
  if (m_syncHover || (appeared && !m_handlers[LAYER_EVENT_ROLLOUT].empty())) m_hover = hit;
  m_syncHover = false;
  if (hit && !m_draggable && pointer.leftDecide) fireIfLive(LAYER_EVENT_CLICK);
  if (hit && !m_hover) fireIfLive(LAYER_EVENT_ROLLOVER);
  if (!hit && m_hover) fireIfLive(LAYER_EVENT_ROLLOUT);
  if (m_draggable) updateDrag(hit);
  m_hover = hit;
}

void CLayer::updateDrag(bool hit) {
  const TLayerPointer& pointer = CLayerEventScope::current()->pointer();
  if (dragging()) {
    dragTo(pointer.position);
    if (!pointer.leftDown) {
      fireIfLive(LAYER_EVENT_DRAGOUT);
      m_dragStartPointer = TPoint<float>(-1, -1);
    } else {
      fireIfLive(LAYER_EVENT_DRAG);
    }
  } else if (hit && pointer.leftDownEdge) {
    fireIfLive(LAYER_EVENT_DRAGIN);
    beginDrag(pointer.position);
  }
}

void CLayer::dragTo(const TPoint<float>& pointer) {
  float x = pointer.x - m_dragStartPointer.x + m_dragStartPosition.x;
  float y = pointer.y - m_dragStartPointer.y + m_dragStartPosition.y;
  const TRect<float>& area = m_dragArea;
  if (area.left != 0 || area.top != 0 || area.right != 0 || area.bottom != 0) {
    x = std::min(std::max(x, area.left), area.right);
    y = std::min(std::max(y, area.top), area.bottom);
  }
  if (x == getX() && y == getY()) return;
  setX(x);
  setY(y);
  // Layers hit-tested later in this pass see the new place at once.
  updateWorldMatrix();
}

// ---- mask transition ----

void CLayer::updateMaskAlphaMap() {
  if (!m_mask || m_maskVague < 0) return;
  const int w = m_mask->getWidth(), h = m_mask->getHeight();
  const bool sizeChanged =
      !m_maskAlphaMap || m_maskAlphaMap->getWidth() != w || m_maskAlphaMap->getHeight() != h;
  if (!sizeChanged && m_maskMapVague == m_maskVague && m_maskMapStep == m_maskStep) return;
  if (sizeChanged) {
    m_maskAlphaMap = m_renderer ? m_renderer->createSurface() : std::make_shared<CSurface>();
    if (!m_maskAlphaMap || m_maskAlphaMap->createPixels(w, h, ISurface::FORMAT_GREY, 0)) {
      m_maskAlphaMap.reset();
      return;
    }
  }
  const int low = m_maskStep - m_maskVague, high = m_maskStep + m_maskVague;
  std::uint8_t table[256];
  for (int m = 0; m < 256; ++m) {
    if (m <= low)
      table[m] = 255;
    else if (m >= high)
      table[m] = 0;
    else
      table[m] = std::uint8_t(std::min(255, (high - m) * 256 / (2 * m_maskVague)));
  }
  m_mask->lock();
  m_maskAlphaMap->lock();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = m_mask->getRow(y);
    std::uint8_t* out = m_maskAlphaMap->getRow(y);
    if (!in || !out) break;
    for (int x = 0; x < w; ++x) out[x] = table[in[x]];
  }
  m_maskMapVague = m_maskVague;
  m_maskMapStep = m_maskStep;
}

// ---- render cache ----

void CLayer::prepareRenderCache(const CMatrix2D& world, std::uint32_t flags, bool filter) {
  if (!m_surface || getXScale() <= 0 || getYScale() <= 0 || !getVisible()) return;
  if (!m_rebuild && !(flags & DIRTY_CONTENT)) return;
  const TRect<int> source = sourceRect();
  const float w = float(source.width), h = float(source.height);
  // The destination holds every target pixel whose centre falls inside the transformed
  // source rectangle (its outer corners, so that enlarged edge pixels are not cut).
  const TPoint<float> corners[4] = {world.apply(0, 0), world.apply(w, 0), world.apply(0, h),
                                    world.apply(w, h)};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const auto& p : corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const auto first = [](float v) { return int(std::ceil(std::max(-1.0e9f, std::min(v - 0.5f, 1.0e9f)))); };
  m_destination = TRect<int>::fromEdges(first(minX), first(minY), first(maxX) - 1, first(maxY) - 1);
  m_rebuild = false;
  if (!m_cutAtEdge && !(flags & DIRTY_CONTENT) && m_renderCache) return;

  const bool clipped = getClip().width != 0 && getClip().height != 0;
  if (world.isIdentityLinear() && !clipped && !m_mask && !hasColorEffect()) {
    m_renderCache = m_surface;
    m_cutAtEdge = false;
    return;
  }
  const std::shared_ptr<ISurface> target = m_renderer ? m_renderer->getRenderTarget() : nullptr;
  const TRect<int> targetRect(0, 0, target ? target->getWidth() : 0, target ? target->getHeight() : 0);
  const TRect<int> visible = m_destination.intersection(targetRect);
  m_cutAtEdge = visible != m_destination;
  // A cache of the same size that nobody else holds is refilled instead of reallocated.
  std::shared_ptr<ISurface> previous = std::move(m_renderCache);
  if (previous == m_surface || previous.use_count() != 1) previous.reset();
  if (visible.width <= 0 || visible.height <= 0 || m_surface->getFormat() == ISurface::FORMAT_GREY) {
    m_cutAtEdge = true;
    return;
  }
  m_destination = visible;
  if (previous && previous->getWidth() == visible.width && previous->getHeight() == visible.height &&
      previous->getFormat() == m_surface->getFormat()) {
    m_renderCache = previous;
  } else {
    auto cache = std::make_shared<CSurface>();
    if (cache->createPixels(visible.width, visible.height, m_surface->getFormat(), 0)) return;
    m_renderCache = cache;
  }
  resample(world, filter);
  if (hasColorEffect()) applyColorEffects(*m_renderCache);
}

namespace {

// Row addresses of a surface for the resampler, indexed by y up to the rectangle's bottom.
std::vector<const std::uint8_t*> rowTable(ISurface& surface, const TRect<int>& area) {
  std::vector<const std::uint8_t*> rows(std::size_t(std::max(0, area.bottom + 1)), nullptr);
  for (int y = std::max(0, area.top); y <= area.bottom; ++y) rows[std::size_t(y)] = surface.getRow(y);
  return rows;
}

constexpr std::int64_t kFixedOne = 65536;

// True when the walk steps one source pixel per destination pixel, on whole pixels,
// without leaving the source: resampling then only copies, and copying is far cheaper
// (a rule transition draws a masked layer the size of the game every frame).
bool copiesWholePixels(const resample::TWalk& walk, const TRect<int>& area, int width, int height) {
  if (walk.xPerColumn != kFixedOne || walk.yPerRow != kFixedOne || walk.yPerColumn != 0 || walk.xPerRow != 0)
    return false;
  if (walk.x % kFixedOne != 0 || walk.y % kFixedOne != 0) return false;
  const std::int64_t x = walk.x / kFixedOne, y = walk.y / kFixedOne;
  return x >= area.left && y >= area.top && x + width - 1 <= area.right && y + height - 1 <= area.bottom;
}

// The copy for such a walk; with a mask, each alpha is scaled as the resampling path
// scales it (an opaque surface counts as alpha 255).
void copyWholePixels(const std::uint8_t* const* rows, const std::uint8_t* const* maskRows, int left, int top,
                     bool opaqueSurface, ISurface& cache) {
  const int width = cache.getWidth();
  for (int y = 0; y < cache.getHeight(); ++y) {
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
      pixel = (pixel & 0x00FFFFFFu) | ((alpha * (std::uint32_t(mask[x]) + 1)) >> 8) << 24;
      std::memcpy(to + std::size_t(x) * 4, &pixel, 4);
    }
  }
}

}  // namespace

void CLayer::resample(const CMatrix2D& world, bool filter) {
  ISurface& cache = *m_renderCache;
  const CMatrix2D inverse = CMatrix2D::inverse(world);
  const bool clipped = getClip().width != 0 && getClip().height != 0;
  // Destination pixel centres map to source positions in pixel-centre coordinates, so
  // mirrored and rotated images land on the same pixels as unrotated ones.
  TPoint<float> start = inverse.apply(float(m_destination.left) + 0.5f, float(m_destination.top) + 0.5f);
  start.x -= 0.5f, start.y -= 0.5f;
  if (clipped) start.x += getClip().left, start.y += getClip().top;
  resample::TWalk walk;
  walk.x = resample::toFixed(start.x), walk.y = resample::toFixed(start.y);
  walk.xPerColumn = resample::toFixed(inverse.a), walk.yPerColumn = resample::toFixed(inverse.c);
  walk.xPerRow = resample::toFixed(inverse.b), walk.yPerRow = resample::toFixed(inverse.d);

  m_surface->lock();
  const TRect<int> area =
      sourceRect().intersection(TRect<int>(0, 0, m_surface->getWidth(), m_surface->getHeight()));
  const std::vector<const std::uint8_t*> rows = rowTable(*m_surface, area);
  const resample::TSource source{rows.data(), area.left, area.top, area.right, area.bottom};
  cache.lock();
  const int width = cache.getWidth(), height = cache.getHeight();
  ISurface* maskSource = (m_maskVague >= 0 && m_maskAlphaMap) ? m_maskAlphaMap.get() : m_mask.get();
  std::vector<const std::uint8_t*> maskRows;
  if (maskSource) {
    maskSource->lock();
    maskRows = rowTable(*maskSource, area);
  }
  const bool opaqueSurface = m_surface->getFormat() == ISurface::FORMAT_RGB;
  // A mask smaller than the surface has no row for some source rows: resampled then.
  const bool maskCovers =
      !maskSource || (maskSource->getWidth() > area.right && maskSource->getHeight() > area.bottom);
  if (maskCovers && copiesWholePixels(walk, area, width, height)) {
    copyWholePixels(rows.data(), maskSource ? maskRows.data() : nullptr, int(walk.x / kFixedOne),
                    int(walk.y / kFixedOne), opaqueSurface, cache);
    return;
  }
  resample::resample32(source, walk, filter, {cache.getRow(0), cache.getPitch(), width, height});
  if (!maskSource) return;
  // The mask is sampled at the same positions, one row at a time, and scales the alpha.
  const resample::TSource mask{maskRows.data(), area.left, area.top, area.right, area.bottom};
  std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    resample::TWalk row = walk;
    row.x += y * walk.xPerRow, row.y += y * walk.yPerRow;
    resample::resample8(mask, row, filter, {line.data(), width, width, 1});
    std::uint8_t* out = cache.getRow(y);
    for (int x = 0; x < width; ++x, out += 4) {
      const int alpha = opaqueSurface ? 255 : out[3];
      out[3] = std::uint8_t((alpha * (line[std::size_t(x)] + 1)) >> 8);
    }
  }
}

void CLayer::applyColorEffects(ISurface& cache) const {
  const bool negative = getNegative(), grey = getGrayscale();
  const std::uint32_t multiply = getColorMultiply();
  const int mb = int(multiply & 0xFF), mg = int((multiply >> 8) & 0xFF), mr = int((multiply >> 16) & 0xFF);
  for (int y = 0; y < cache.getHeight(); ++y) {
    std::uint8_t* p = cache.getRow(y);
    for (int x = 0; x < cache.getWidth(); ++x, p += 4) {
      int b = p[0], g = p[1], r = p[2];
      if (negative) b = 255 - b, g = 255 - g, r = 255 - r;
      if (grey) b = g = r = (19589 * r + 38443 * g + 7503 * b + 32768) >> 16;
      if (multiply != 0) b = (b * mb + 127) / 255, g = (g * mg + 127) / 255, r = (r * mr + 127) / 255;
      p[0] = std::uint8_t(b), p[1] = std::uint8_t(g), p[2] = std::uint8_t(r);
    }
  }
}

// ---- drawing ----

void CLayer::onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  if (!m_surface || !m_renderer) return;
  updateMaskAlphaMap();
  prepareRenderCache(world, flags, true);
  const std::shared_ptr<ISurface> target = m_renderer->getRenderTarget();
  if (!target || !m_renderCache) return;
  drawCache(*target, alpha);
}

void CLayer::drawCache(ISurface& target, float alpha) {
  ISurface& cache = *m_renderCache;
  TRect<int> place = m_destination.intersection(TRect<int>(0, 0, target.getWidth(), target.getHeight()));
  if (place.width <= 0 || place.height <= 0) return;
  const int sourceX = place.left - m_destination.left, sourceY = place.top - m_destination.top;
  place.setWidth(std::min(place.width, cache.getWidth() - sourceX));
  place.setHeight(std::min(place.height, cache.getHeight() - sourceY));
  if (place.width <= 0 || place.height <= 0 || cache.getFormat() == ISurface::FORMAT_GREY) return;
  if (target.getFormat() == ISurface::FORMAT_GREY) return;

  target.lock();
  cache.lock();
  blit::TBlitRows rows;
  rows.source = cache.getRow(sourceY) + std::size_t(sourceX) * 4;
  rows.sourcePitch = cache.getPitch();
  rows.target = target.getRow(place.top) + std::size_t(place.left) * 4;
  rows.targetPitch = target.getPitch();
  rows.width = place.width;
  rows.height = place.height;

  if (m_renderer->getPendingClear() == 1) {
    const bool covers = m_destination.left <= 0 && m_destination.top <= 0 &&
                        m_destination.right >= target.getWidth() - 1 &&
                        m_destination.bottom >= target.getHeight() - 1;
    if (!covers) target.clear();
    for (int y = 0; y < rows.height; ++y)
      std::memcpy(rows.target + y * rows.targetPitch, rows.source + y * rows.sourcePitch,
                  std::size_t(rows.width) * 4);
    m_renderer->setPendingClear(0);
    return;
  }
  blit::TBlitMode mode;
  mode.layerMode = getLayerMode();
  mode.sourceAlpha = m_mask != nullptr || cache.getFormat() == ISurface::FORMAT_ARGB;
  mode.alpha = int(std::floor(alpha * 255.0f + 0.5f));
  mode.targetAlpha = target.getFormat() == ISurface::FORMAT_ARGB;
  blit::compose(rows, mode);
}

}  // namespace velmora
