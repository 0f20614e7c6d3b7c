// Gesture recognition over finger contacts.
#include "input/CMultiTouchBase.h"

#include <cstdlib>

namespace velmora {

// Copies the current point of each finger, keyed by id in ascending order.
std::map<int, TPoint<int>> CMultiTouchBase::getTouches() const {
  std::map<int, TPoint<int>> touches;
  for (const auto& [id, contact] : m_contacts) touches[id] = contact.current.point;
  return touches;
}

// A negative maximum means no limit. The count compared is the gesture's count, not the number of
// contacts.
bool CMultiTouchBase::acceptsNewContact() const {
  return m_maximumContacts < 0 || m_gestureCount < m_maximumContacts;
}

void CMultiTouchBase::touchDown(int id, TPoint<int> point, std::uint32_t time) {
  // A finger beyond the limit is ignored altogether, so it neither moves the pointer
  // nor restarts the gesture of the fingers already down.
  if (m_contacts.count(id) == 0 && !acceptsNewContact()) return;
  TContact& contact = m_contacts[id];
  contact = TContact();
  contact.current = contact.start = TTimedPoint{point, time};
  if (m_suppressed) return;
  // The first finger starts a gesture at its point. A further finger pressed within
  // kMultiDownWindow of the previous press restarts the gesture with the new count and no single
  // point; a later finger only joins. The press time is recorded even then, so a chain of quick
  // presses keeps widening the gesture.
  const int count = getTouchCount();
  if (count == 1) {
    m_gestureCount = 1;
    m_gesturePoint = point;
    onGestureBegin(1);
  } else if (time - m_lastDownTime <= kMultiDownWindow) {
    m_gestureCount = count;
    m_gesturePoint = TPoint<int>(-1, -1);
    onGestureBegin(count);
  }
  m_lastDownTime = time;
}

// The trail keeps at most kTrailLimit earlier points, dropping the oldest. Only a lone finger
// moves the gesture point.
void CMultiTouchBase::touchMove(int id, TPoint<int> point, std::uint32_t time) {
  auto found = m_contacts.find(id);
  if (found == m_contacts.end()) return;
  TContact& contact = found->second;
  contact.trail.push_back(contact.current);
  if (contact.trail.size() > kTrailLimit) contact.trail.pop_front();
  contact.current = TTimedPoint{point, time};
  if (m_suppressed || getTouchCount() != 1) return;
  m_gesturePoint = point;
  onMove();
}

// The current point counts too: a finger dragged away and stopped is no hold.
bool CMultiTouchBase::isStill(const TContact& contact) const {
  auto near = [&contact](const TTimedPoint& p) {
    return std::abs(p.point.x - contact.start.point.x) <= kHoldSlop &&
           std::abs(p.point.y - contact.start.point.y) <= kHoldSlop;
  };
  if (!near(contact.current)) return false;
  for (const TTimedPoint& p : contact.trail)
    if (!near(p)) return false;
  return true;
}

// Only a one-finger gesture can become a hold, judged on the lowest-id contact. After onHold,
// suppression makes the final lift produce no tap or flick.
void CMultiTouchBase::update(std::uint32_t now) {
  if (!m_touchHold || m_suppressed || m_gestureCount != 1 || m_contacts.empty()) return;
  const TContact& first = m_contacts.begin()->second;
  if (now - first.start.time <= kHoldTime || !isStill(first)) return;
  onHold();
  m_suppressed = true;
  m_gestureCount = 0;
}

// Measures from the oldest trail point, so only the last kTrailLimit moves count. Horizontal wins
// only when strictly wider than tall. With sensitivity 50, dx 80 and dy 30 flick right, while dx
// 40 and dy -60 flick up. A negative sensitivity disables flicks.
bool CMultiTouchBase::detectFlick(const TContact& contact, std::uint32_t time) {
  if (m_flickSensitivity < 0 || m_gestureCount != 1 || contact.trail.empty()) return false;
  if (time - contact.start.time > kFlickTime) return false;
  const TPoint<int> oldest = contact.trail.front().point;
  if (oldest.x < 0 || oldest.y < 0) return false;
  const int dx = contact.current.point.x - oldest.x;
  const int dy = contact.current.point.y - oldest.y;
  if (std::abs(dy) < std::abs(dx) && std::abs(dx) > m_flickSensitivity) {
    onFlick(dx <= 0 ? FLICK_LEFT : FLICK_RIGHT);
    return true;
  }
  if (std::abs(dy) > m_flickSensitivity) {
    onFlick(dy <= 0 ? FLICK_UP : FLICK_DOWN);
    return true;
  }
  return false;
}

// The flick is checked before the contact is erased. The gesture ends only when the last finger
// lifts: after a hold that lift just clears suppression; otherwise, without a flick, it taps with
// the gesture count, so two fingers give onTap(2).
void CMultiTouchBase::touchUp(int id, TPoint<int>, std::uint32_t time) {
  auto found = m_contacts.find(id);
  if (found == m_contacts.end()) return;
  const bool flicked = !m_suppressed && detectFlick(found->second, time);
  m_contacts.erase(found);
  if (!m_contacts.empty()) return;
  if (m_suppressed) {
    m_suppressed = false;
    return;
  }
  if (!flicked) onTap(m_gestureCount);
  m_gestureCount = 0;
}

// Each contact is lifted through touchUp, so a pending tap or flick still fires.
void CMultiTouchBase::cancelTouches(std::uint32_t now) {
  while (!m_contacts.empty()) touchUp(m_contacts.begin()->first, TPoint<int>(-1, -1), now);
}

}  // namespace velmora
