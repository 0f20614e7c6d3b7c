// CMultiTouchBase: turns finger contacts (down, move, up with a millisecond time) into
// gestures: one-, two- and three-finger touches, a touch hold and flicks in four
// directions, reported through virtual callbacks that are empty here. It knows no
// device and no engine, so it runs on recorded finger sequences in tests.
// Invariants: a gesture runs from the first contact down to the last contact up; after
// a touch hold every further gesture is suppressed until all fingers are lifted; moves
// and ups of contact ids that never went down are ignored.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "core/TPoint.h"

namespace velmora {

class CMultiTouchBase {
 public:
  // Flick directions as onFlick reports them.
  enum Direction { FLICK_UP = 0, FLICK_RIGHT = 1, FLICK_DOWN = 2, FLICK_LEFT = 3 };

  // A second finger more than this many milliseconds after the first starts no
  // two-finger gesture.
  static constexpr std::uint32_t kMultiDownWindow = 499;
  static constexpr std::uint32_t kHoldTime = 1000;
  static constexpr int kHoldSlop = 10;  // pixels a held finger may wander in x and in y
  static constexpr std::uint32_t kFlickTime = 500;
  static constexpr int kDefaultFlickSensitivity = 40;
  static constexpr std::size_t kTrailLimit = 99;

  struct TTimedPoint {
    TPoint<int> point;
    std::uint32_t time = 0;
  };
  struct TContact {
    TTimedPoint current;
    TTimedPoint start;
    std::deque<TTimedPoint> trail;  // the previous points, oldest first
  };

  virtual ~CMultiTouchBase() = default;

  // Once per frame: detects the touch hold.
  virtual void update(std::uint32_t now);
  TPoint<int> getGesturePoint() const { return m_gesturePoint; }
  int getTouchCount() const { return static_cast<int>(m_contacts.size()); }
  int gestureCount() const { return m_gestureCount; }
  // Contact id -> current point (client coordinates).
  std::map<int, TPoint<int>> getTouches() const;
  const std::map<int, TContact>& contacts() const { return m_contacts; }
  // The most contacts a gesture takes; -1 for no limit.
  void setUseMultiTouch(int maximum) { m_maximumContacts = maximum; }
  void setUseTouchHold(bool enabled) { m_touchHold = enabled; }
  bool touchHoldEnabled() const { return m_touchHold; }
  // Pixels a quick swipe must travel to count as a flick; negative disables flicks.
  void setFlickSensitivity(int pixels) { m_flickSensitivity = pixels; }

  void touchDown(int id, TPoint<int> point, std::uint32_t time);
  void touchMove(int id, TPoint<int> point, std::uint32_t time);
  void touchUp(int id, TPoint<int> point, std::uint32_t time);
  // Lifts every contact (the device went away or the window lost its focus).
  void cancelTouches(std::uint32_t now);

 protected:
  virtual void onGestureBegin(int count) {}
  virtual void onHold() {}
  virtual void onMove() {}
  virtual void onTap(int count) {}
  virtual void onFlick(int direction) {}

 private:
  bool acceptsNewContact() const;
  bool isStill(const TContact& contact) const;
  // Fires onFlick when the contact's last move was a quick swipe; true when it did.
  bool detectFlick(const TContact& contact, std::uint32_t time);

  std::map<int, TContact> m_contacts;
  TPoint<int> m_gesturePoint{-1, -1};
  int m_gestureCount = 0;
  std::uint32_t m_lastDownTime = 0;
  bool m_suppressed = false;
  int m_maximumContacts = -1;
  bool m_touchHold = false;
  int m_flickSensitivity = kDefaultFlickSensitivity;
};

}  // namespace velmora
