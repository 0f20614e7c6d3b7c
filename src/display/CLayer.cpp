// CLayer: image-layer state, hit testing, dragging, handlers, and the description the
// renderer draws the layer from.
#include "display/CLayer.h"

#include <algorithm>

#include "display/LayerEvents.h"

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
  if (m_drawCache) m_drawCache->surfaceChanged();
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
  if (m_drawCache) m_drawCache->maskChanged();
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
  if (m_drawCache) m_drawCache->placementChanged();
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

// ---- drawing ----

TDrawItem CLayer::describe(const CMatrix2D& world, float alpha, std::uint32_t flags) const {
  TDrawItem item;
  item.surface = m_surface;
  item.mask = m_mask;
  item.maskVague = m_maskVague;
  item.maskStep = m_maskStep;
  item.world = world;
  item.alpha = alpha;
  item.mode = getLayerMode();
  item.negative = getNegative();
  item.grayscale = getGrayscale();
  item.colorMultiply = getColorMultiply();
  item.clip = getClip();
  item.contentChanged = (flags & DIRTY_CONTENT) != 0;
  return item;
}

void CLayer::onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  if (!m_surface || !m_renderer) return;
  if (!m_drawCache) m_drawCache = m_renderer->createDrawCache();
  if (m_drawCache) m_renderer->draw(describe(world, alpha, flags), *m_drawCache);
}

}  // namespace velmora
