// CLayer: image-layer state, hit testing, dragging, handlers, and the description the
// renderer draws the layer from.
#include "display/CLayer.h"

#include <algorithm>

#include "display/LayerEvents.h"

namespace velmora {

namespace {
// Returned by reference for an out-of-range kind, so getHandler never indexes past the handler
// arrays.
const LayerHandler kNoHandler;
// Kinds index handlers and handlerEnabled, so only 0 through LAYER_EVENT_COUNT - 1 may reach the
// arrays.
bool validKind(int kind) {
  return kind >= 0 && kind < LAYER_EVENT_COUNT;
}
}  // namespace

CLayer::CLayer(std::shared_ptr<IGraphicsRenderer> renderer) : m_renderer(std::move(renderer)) {}

std::shared_ptr<ILayer> createImageLayer(const std::shared_ptr<IGraphicsRenderer>& renderer) {
  return std::make_shared<CLayer>(renderer);
}

// Without copyState the clone shares only the renderer. With it, the base-class state and all of
// TState are copied, while the draw cache stays with this layer.
std::shared_ptr<IDisplayObject> CLayer::clone(bool copyState) const {
  auto copy = std::make_shared<CLayer>(m_renderer);
  if (!copyState) return copy;
  copy->copyStateFrom(*this);
  copy->m_state = m_state;
  return copy;
}

// ---- ILayer ----

const LayerHandler& CLayer::getHandler(int kind) const {
  return validKind(kind) ? m_state.handlers[kind] : kNoHandler;
}

bool CLayer::getHandlerEnabled(int kind) const {
  return validKind(kind) && m_state.handlerEnabled[kind];
}

void CLayer::setHandler(int kind, const LayerHandler& handler) {
  if (!validKind(kind)) return;
  m_state.handlers[kind] = handler;
  // A rollout handler alone on a layer already under the pointer must not report a
  // rollover first; it starts from the pointer's current state.
  if (kind == LAYER_EVENT_ROLLOUT && !handler.empty() && !m_state.draggable) {
    bool others = false;
    for (int k = 0; k < LAYER_EVENT_COUNT; ++k)
      if (k != LAYER_EVENT_ROLLOUT && !m_state.handlers[k].empty()) others = true;
    if (!others) m_state.syncHover = true;
  }
}

void CLayer::setHandlerEnabled(int kind, bool enabled) {
  if (validKind(kind)) m_state.handlerEnabled[kind] = enabled;
}

void CLayer::beginDrag(const TPoint<float>& pointer) {
  if (!m_state.draggable) return;
  m_state.dragStartPointer = pointer;
  m_state.dragStartPosition = TPoint<float>(getX(), getY());
}

void CLayer::setSurface(const std::shared_ptr<ISurface>& surface) {
  m_state.surface = surface;
  // A new surface drops the mask, because a mask is only accepted for a surface of its own size.
  m_state.mask.reset();
  if (m_drawCache) m_drawCache->surfaceChanged();
  markDirty(DIRTY_CONTENT);
}

void CLayer::setMask(const std::shared_ptr<ISurface>& mask) {
  if (mask) {
    // A mask is only accepted when all of these hold: the layer has a surface, that surface is not
    // grey, and the mask is a grey surface of exactly the surface's width and height. Otherwise
    // the call is ignored and the old mask stays. A null mask always clears.
    if (!m_state.surface || m_state.surface->getFormat() == ISurface::FORMAT_GREY) return;
    if (mask->getWidth() != m_state.surface->getWidth() ||
        mask->getHeight() != m_state.surface->getHeight() || mask->getFormat() != ISurface::FORMAT_GREY)
      return;
  }
  m_state.mask = mask;
  if (m_drawCache) m_drawCache->maskChanged();
  markDirty(DIRTY_CONTENT);
}

void CLayer::setMaskTransition(int vague, int step) {
  // Unchanged values return early, so no redraw is marked.
  if (vague == m_state.maskVague && step == m_state.maskStep) return;
  m_state.maskVague = vague;
  m_state.maskStep = step;
  markDirty(DIRTY_CONTENT);
}

// ---- geometry ----

float CLayer::getWidth() const {
  // A non-zero clip width overrides the surface width. With no surface and no clip the width is 0.
  if (getClip().width != 0) return getClip().width;
  return m_state.surface ? float(m_state.surface->getWidth()) : 0.0f;
}

float CLayer::getHeight() const {
  if (getClip().height != 0) return getClip().height;
  return m_state.surface ? float(m_state.surface->getHeight()) : 0.0f;
}

void CLayer::updateWorldMatrix() {
  CDisplayObject::updateWorldMatrix();
  // Cached inverse, used by hitTest to map screen points into layer space.
  m_state.inverseWorld = CMatrix2D::inverse(getWorldMatrix());
  if (m_drawCache) m_drawCache->placementChanged();
}

bool CLayer::hitTest(float px, float py) const {
  if (!m_state.surface) return false;
  // Adding 0.5 samples the pointer at the centre of its pixel.
  const TPoint<float> local = m_state.inverseWorld.apply(px + 0.5f, py + 0.5f);
  if (local.x < 0 || local.y < 0 || local.x >= getWidth() || local.y >= getHeight()) return false;
  // The clip offset turns a local point into a surface pixel: local (3, 4) with clip left 10 and
  // top 20 reads pixel (13, 24).
  const TPoint<int> pixel(int(local.x + getClip().left), int(local.y + getClip().top));
  if (pixel.x < 0 || pixel.y < 0 || pixel.x >= m_state.surface->getWidth() ||
      pixel.y >= m_state.surface->getHeight())
    return false;
  // A threshold of 0 or less makes the whole rectangle clickable. Otherwise the pixel's alpha must
  // reach the threshold: the low byte for grey surfaces, the top byte otherwise. With threshold
  // 128, a pixel 0x40FFFFFF (alpha 64) misses.
  if (m_state.clickableThreshold <= 0) return true;
  const std::uint32_t value = m_state.surface->getPixel(pixel);
  const int alpha =
      m_state.surface->getFormat() == ISurface::FORMAT_GREY ? int(value & 0xFF) : int(value >> 24);
  return alpha >= m_state.clickableThreshold;
}

// ---- pointer events ----

void CLayer::fireIfLive(int kind) const {
  const CLayerEventScope* scope = CLayerEventScope::current();
  if (scope && handlerLive(kind)) scope->fire(kind, m_state.handlers[kind]);
}

void CLayer::onUpdate(const CMatrix2D&, float, std::uint32_t) {
  const CLayerEventScope* scope = CLayerEventScope::current();
  if (!scope) return;
  // A layer that missed the previous pass was hidden (or is new): it takes the pointer's
  // state as it is instead of reporting a rollover for a pointer that did not move.
  const bool appeared = m_state.lastPass + 1 != scope->pass();
  m_state.lastPass = scope->pass();
  // A layer that is not draggable and has no live click, rollover or rollout handler skips hit
  // testing. lastPass is already updated at this point.
  if (!m_state.draggable && !handlerLive(LAYER_EVENT_CLICK) && !handlerLive(LAYER_EVENT_ROLLOVER) &&
      !handlerLive(LAYER_EVENT_ROLLOUT))
    return;
  const TLayerPointer& pointer = scope->pointer();
  // World matrices map into screen space, so the pointer is tested there.
  const bool hit = hitTest(scope->screenPointer().x, scope->screenPointer().y);
  if (m_state.syncHover || (appeared && !m_state.handlers[LAYER_EVENT_ROLLOUT].empty())) m_state.hover = hit;
  m_state.syncHover = false;
  // A click fires only on layers that are not draggable; on a draggable layer the press starts a
  // drag instead.
  if (hit && !m_state.draggable && pointer.leftDecide) fireIfLive(LAYER_EVENT_CLICK);
  // Rollover and rollout fire only when hover changes; hover is then set to hit below.
  if (hit && !m_state.hover) fireIfLive(LAYER_EVENT_ROLLOVER);
  if (!hit && m_state.hover) fireIfLive(LAYER_EVENT_ROLLOUT);
  if (m_state.draggable) updateDrag(hit);
  m_state.hover = hit;
}

void CLayer::updateDrag(bool hit) {
  const TLayerPointer& pointer = CLayerEventScope::current()->pointer();
  // A release fires dragout and resets dragStartPointer to (-1, -1), which ends dragging().
  if (dragging()) {
    dragTo(pointer.position);
    if (!pointer.leftDown) {
      fireIfLive(LAYER_EVENT_DRAGOUT);
      m_state.dragStartPointer = TPoint<float>(-1, -1);
    } else {
      fireIfLive(LAYER_EVENT_DRAG);
    }
  } else if (hit && pointer.leftDownEdge) {
    fireIfLive(LAYER_EVENT_DRAGIN);
    beginDrag(pointer.position);
  }
}

void CLayer::dragTo(const TPoint<float>& pointer) {
  float x = pointer.x - m_state.dragStartPointer.x + m_state.dragStartPosition.x;
  float y = pointer.y - m_state.dragStartPointer.y + m_state.dragStartPosition.y;
  const TRect<float>& area = m_state.dragArea;
  // An all-zero drag area means no bounds. Otherwise x is clamped to [left, right] and y to [top,
  // bottom]: with left 0 and right 100, an x of 130 becomes 100.
  if (area.left != 0 || area.top != 0 || area.right != 0 || area.bottom != 0) {
    x = std::min(std::max(x, area.left), area.right);
    y = std::min(std::max(y, area.top), area.bottom);
  }
  // If the position is unchanged, the layer skips moving and the matrix update.
  if (x == getX() && y == getY()) return;
  setX(x);
  setY(y);
  // Layers hit-tested later in this pass see the new place at once.
  updateWorldMatrix();
}

// ---- drawing ----

TDrawItem CLayer::describe(const CMatrix2D& world, float alpha, std::uint32_t flags) const {
  TDrawItem item;
  item.surface = m_state.surface;
  item.mask = m_state.mask;
  item.maskVague = m_state.maskVague;
  item.maskStep = m_state.maskStep;
  item.world = world;
  item.alpha = alpha;
  item.mode = getLayerMode();
  item.negative = getNegative();
  item.grayscale = getGrayscale();
  item.colorMultiply = getColorMultiply();
  item.clip = getClip();
  // contentChanged tells the renderer to refresh its cached content when DIRTY_CONTENT is set in
  // flags.
  item.contentChanged = (flags & DIRTY_CONTENT) != 0;
  return item;
}

void CLayer::onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  if (!m_state.surface || !m_renderer) return;
  // The draw cache is made lazily on the first draw of a layer with a surface; if the renderer
  // returns no cache, nothing is drawn.
  if (!m_drawCache) m_drawCache = m_renderer->createDrawCache();
  if (m_drawCache) m_renderer->draw(describe(world, alpha, flags), *m_drawCache);
}

}  // namespace velmora
