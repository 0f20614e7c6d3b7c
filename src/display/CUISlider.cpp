// CUISlider: the knob is positioned in the slider's local space; the slider's own
// transform (normally the screen matrix) maps both images to the window.
#include "display/CUISlider.h"

#include <algorithm>
#include <cmath>

#include "core/CMatrix2D.h"

namespace velmora {

// The constructor places both images at (x, y) and puts the knob at initialValue's share of the
// track. Example: varMin 0, varMax 100, initialValue 25 and a track of 200 give a share of 0.25,
// so the knob sits at start + 50.
CUISlider::CUISlider(std::shared_ptr<ILayer> background, std::shared_ptr<ILayer> knob,
                     const TSettings& settings, PointerSource pointer, ValueSink sink)
    : m_background(std::move(background)),
      m_knob(std::move(knob)),
      m_settings(settings),
      m_pointer(std::move(pointer)),
      m_sink(std::move(sink)) {
  const bool h = m_settings.horizontal;
  m_trackLength = static_cast<int>(h ? m_background->getWidth() - m_knob->getWidth()
                                     : m_background->getHeight() - m_knob->getHeight());
  // A knob longer than the background would give a negative length; 0 pins the knob at the start.
  if (m_trackLength < 0) m_trackLength = 0;
  m_background->setX(m_settings.x);
  m_background->setY(m_settings.y);
  m_knob->setX(m_settings.x);
  m_knob->setY(m_settings.y);
  // The subtraction is done in long long so that extreme varMin and varMax cannot overflow int.
  // When the range is 0 the knob stays at the start, and out-of-range initial values are clamped
  // to the ends.
  const long long range = static_cast<long long>(m_settings.varMax) - m_settings.varMin;
  float offset = 0;
  if (range != 0) {
    const double share = (static_cast<double>(m_settings.initialValue) - m_settings.varMin) / range;
    offset = static_cast<float>(std::clamp(share, 0.0, 1.0) * m_trackLength);
  }
  placeKnob(trackStart() + offset);
}

std::shared_ptr<IDisplayObject> CUISlider::clone(bool copyState) const {
  // Both images are cloned with their state; the pointer source and value sink are copies of the
  // same functions.
  auto copy = std::make_shared<CUISlider>(std::dynamic_pointer_cast<ILayer>(m_background->clone(true)),
                                          std::dynamic_pointer_cast<ILayer>(m_knob->clone(true)), m_settings,
                                          m_pointer, m_sink);
  if (copyState) copy->copyStateFrom(*this);
  return copy;
}

float CUISlider::getKnobPosition() const {
  return m_settings.horizontal ? m_knob->getX() : m_knob->getY();
}

void CUISlider::placeKnob(float position) {
  if (m_settings.horizontal)
    m_knob->setX(position);
  else
    m_knob->setY(position);
}

TPoint<float> CUISlider::toLocal(const CMatrix2D& world, const TPointer& pointer) const {
  return CMatrix2D::inverse(world).apply(pointer.x + 0.5f, pointer.y + 0.5f);
}

// The interval is half-open: a point on the right or bottom edge is outside.
bool CUISlider::insideBackground(const TPoint<float>& local) const {
  const float left = m_background->getX(), top = m_background->getY();
  return local.x >= left && local.y >= top && local.x < left + m_background->getWidth() &&
         local.y < top + m_background->getHeight();
}

// Children are updated on every pass, even without a pointer source.
void CUISlider::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t) {
  m_background->updateTree(world, alpha);
  m_knob->updateTree(world, alpha);
  if (!m_pointer) return;
  const TPointer pointer = m_pointer();
  // Releasing the button ends a drag.
  if (!pointer.down) m_dragging = false;
  const TPoint<float> local = toLocal(world, pointer);
  // A drag starts only on the frame of the press and only inside the background, so moving onto
  // the track with the button already held does nothing. m_lastPointer is reset so that the first
  // position is always applied.
  if (!m_dragging && pointer.pressed && pointer.down && insideBackground(local)) {
    m_dragging = true;
    m_lastPointer = -1;
  }
  if (!m_dragging) return;
  const bool h = m_settings.horizontal;
  const float along = h ? local.x : local.y;
  // With no movement along the axis, neither the knob nor the sink is touched.
  if (along == m_lastPointer) return;
  m_lastPointer = along;
  const float knobSize = h ? m_knob->getWidth() : m_knob->getHeight();
  const float start = trackStart();
  // The knob is centred under the pointer. For a pointer at 130, a knob of 20 and a start of 10,
  // it goes to 120, clamped to [10, 10 + track length].
  const float position = std::clamp(along - knobSize / 2, start, start + static_cast<float>(m_trackLength));
  placeKnob(position);
  const long long range = static_cast<long long>(m_settings.varMax) - m_settings.varMin;
  long long value = m_settings.varMin;
  if (m_trackLength > 0)
    value += static_cast<long long>(std::trunc((position - start) * range / m_trackLength));
  if (m_sink) m_sink(static_cast<int>(value));
}

void CUISlider::onDraw(const CMatrix2D& world, float alpha, std::uint32_t) {
  m_background->drawTree(world, alpha);
  m_knob->drawTree(world, alpha);
}

// The children's flags are included, so a knob move marks the slider dirty.
std::uint32_t CUISlider::getDirty() const {
  return CDisplayObject::getDirty() | m_background->getDirty() | m_knob->getDirty();
}

void CUISlider::clearConsumedDirty() {
  CDisplayObject::clearConsumedDirty();
  m_background->clearConsumedDirty();
  m_knob->clearConsumedDirty();
}

}  // namespace velmora
