// CDisplayObject: the local transform, the traversal and the bounds of a display object.
#include "display/CDisplayObject.h"

#include <cmath>

namespace velmora {

std::shared_ptr<IDisplayObject> CDisplayObject::clone(bool copyState) const {
  auto copy = std::make_shared<CDisplayObject>();
  // Without copyState the clone is a fresh default object, dirty for transform and content.
  if (copyState) copy->copyStateFrom(*this);
  return copy;
}

void CDisplayObject::copyStateFrom(const CDisplayObject& other) {
  m_x = other.m_x;
  m_y = other.m_y;
  m_alpha = other.m_alpha;
  m_anchorX = other.m_anchorX;
  m_anchorY = other.m_anchorY;
  m_xScale = other.m_xScale;
  m_yScale = other.m_yScale;
  m_rotate = other.m_rotate;
  m_reverseX = other.m_reverseX;
  m_reverseY = other.m_reverseY;
  m_clip = other.m_clip;
  m_layerMode = other.m_layerMode;
  m_negative = other.m_negative;
  m_grayscale = other.m_grayscale;
  m_colorMultiply = other.m_colorMultiply;
  m_visible = other.m_visible;
  // The dirty and consumed words are copied too, so the copy still owes whatever the source had
  // not yet redrawn.
  m_dirty = other.m_dirty;
  m_consumed = other.m_consumed;
  m_worldMatrix = other.m_worldMatrix;
  m_parentMatrix = other.m_parentMatrix;
}

std::uint32_t CDisplayObject::getDirty() const {
  // A fully transparent node whose content changed needs no redraw.
  if (m_alpha == 0 && (m_dirty & ~std::uint32_t(DIRTY_CONTENT)) == 0) return 0;
  return m_dirty;
}

void CDisplayObject::setRotate(float value) {
  // Whole turns are removed with a truncating integer division, keeping the fraction.
  // Values past 2^53 (or not finite) have no fraction left and cannot be cast safely.
  if (!std::isfinite(value)) return;
  float reduced = std::fmod(value, 360.0f);
  if (std::fabs(value) < 9.0e15f) {
    const long long whole = static_cast<long long>(std::trunc(value));
    // 725 gives 725/360*360 = 720, leaving 5; -725 gives -5. The result keeps its sign and lies
    // strictly between -360 and 360, and 370.5 gives 10.5.
    reduced = value - float(whole / 360 * 360);
  }
  setField(m_rotate, reduced, DIRTY_TRANSFORM | DIRTY_CONTENT);
}

void CDisplayObject::applyLocalTransform(CMatrix2D& m) const {
  // Position is applied first, then rotation, scale and mirroring about the anchor point, by
  // moving the anchor to the origin and back.
  m.translate(m_x, m_y);
  m.translate(m_anchorX, m_anchorY);
  m.rotate(m_rotate);
  m.scale(m_xScale, m_yScale);
  m.mirror(m_reverseX, m_reverseY);
  m.translate(-m_anchorX, -m_anchorY);
}

void CDisplayObject::updateWorldMatrix() {
  m_worldMatrix = m_parentMatrix;
  applyLocalTransform(m_worldMatrix);
  m_consumed |= DIRTY_TRANSFORM;
}

void CDisplayObject::traverse(const CMatrix2D& parent, float parentAlpha, bool drawPass) {
  // A zero or negative scale skips the node in both passes, calling no hook and consuming nothing,
  // so its bits stay set.
  if (m_xScale <= 0 || m_yScale <= 0) return;
  std::uint32_t flags = m_dirty;
  if (parent.differs(m_parentMatrix)) {
    flags |= DIRTY_TRANSFORM;
    // A parent that only moved sets DIRTY_TRANSFORM; a changed rotation or scale in it also means
    // the content must be redrawn.
    if (!parent.sameLinearPart(m_parentMatrix)) flags |= DIRTY_CONTENT;
    m_parentMatrix = parent;
  }
  if (flags & DIRTY_TRANSFORM) updateWorldMatrix();
  // Visibility counts as consumed even when the node is hidden, so a hidden node does not stay
  // dirty for it.
  m_consumed |= DIRTY_VISIBLE;
  if (!m_visible) return;
  const float alpha = m_alpha * parentAlpha;
  if (!drawPass) {
    onUpdate(m_worldMatrix, alpha, flags);
    // The logic pass consumes only transform and visibility; content, alpha and mode wait for a
    // draw.
    return;
  }
  if (alpha >= CMatrix2D::kEpsilon) {
    onDraw(m_worldMatrix, alpha, flags);
    // Below kEpsilon nothing is drawn, and DIRTY_CONTENT stays set until a draw happens.
    m_consumed |= DIRTY_CONTENT;
  }
  m_consumed |= DIRTY_ALPHA | DIRTY_MODE;
}

void CDisplayObject::clearConsumedDirty() {
  m_dirty &= ~m_consumed;
  m_consumed = 0;
}

namespace {
void includePoint(TRect<float>& r, const TPoint<float>& p) {
  // A "none" rectangle starts at the first point instead of growing from the origin.
  if (r.isZero()) {
    r = TRect<float>(p.x, p.y, 1, 1);
    return;
  }
  if (p.x < r.left) r.setLeft(p.x, false);
  if (p.x > r.right) r.setRight(p.x, false);
  if (p.y < r.top) r.setTop(p.y, false);
  if (p.y > r.bottom) r.setBottom(p.y, false);
}

TPolygon cornerPolygon(const CMatrix2D& m, float w, float h) {
  // Corners are inclusive like TRect's, at w-1 and h-1, and the first corner repeats to close the
  // ring; expandBounds reads only the first four.
  return {m.apply(0, 0), m.apply(w - 1, 0), m.apply(w - 1, h - 1), m.apply(0, h - 1), m.apply(0, 0)};
}
}  // namespace

void CDisplayObject::expandBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) const {
  const float w = getWidth();
  const float h = getHeight();
  if (w == 0 || h == 0) return;
  CMatrix2D world = m;
  if (!localApplied) applyLocalTransform(world);
  const TPolygon corners = cornerPolygon(world, w, h);
  for (int i = 0; i < 4; ++i) includePoint(r, corners[i]);
}

void CDisplayObject::collectBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                                          bool localApplied) const {
  const float w = getWidth();
  const float h = getHeight();
  if (w == 0 || h == 0) return;
  CMatrix2D world = m;
  if (!localApplied) applyLocalTransform(world);
  polygons.push_back(cornerPolygon(world, w, h));
}

}  // namespace velmora
