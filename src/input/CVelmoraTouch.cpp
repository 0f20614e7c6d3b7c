// Gestures to injected key states.
#include "input/CVelmoraTouch.h"

#include "input/CInputBase.h"

namespace velmora {

void CVelmoraTouch::apply(const TTouchEvent& event, std::uint32_t now) {
  switch (event.kind) {
    // Every event is timed with the caller's now rather than a time of its own; CANCEL ignores the
    // id and lifts every contact.
    case TTouchEvent::DOWN:
      touchDown(event.id, event.client, now);
      break;
    case TTouchEvent::MOVE:
      touchMove(event.id, event.client, now);
      break;
    case TTouchEvent::UP:
      touchUp(event.id, event.client, now);
      break;
    case TTouchEvent::CANCEL:
      cancelTouches(now);
      break;
  }
}

void CVelmoraTouch::onGestureBegin(int count) {
  // When disabled, none of these callbacks changes the input state.
  if (m_disabled) return;
  const TPoint<int> nowhere(-1, -1);
  // For one to three contacts exactly one of the left button and the two- and three-finger keys is
  // held; only a one-finger gesture moves the mouse, the others park it at (-1, -1).
  switch (count) {
    case 1:
      m_input.injectKey(KEY_LBUTTON, true);
      m_input.clearInjected(KEY_TOUCH_TWO);
      m_input.clearInjected(KEY_TOUCH_THREE);
      m_input.setMousePosition(getGesturePoint());
      break;
    case 2:
      m_input.clearInjected(KEY_LBUTTON);
      m_input.injectKey(KEY_TOUCH_TWO, true);
      m_input.clearInjected(KEY_TOUCH_THREE);
      m_input.setMousePosition(nowhere);
      break;
    case 3:
      m_input.clearInjected(KEY_LBUTTON);
      m_input.clearInjected(KEY_TOUCH_TWO);
      m_input.injectKey(KEY_TOUCH_THREE, true);
      m_input.setMousePosition(nowhere);
      break;
    default:
      m_input.clearInjected(KEY_LBUTTON);
      m_input.clearInjected(KEY_TOUCH_TWO);
      m_input.clearInjected(KEY_TOUCH_THREE);
      m_input.setMousePosition(nowhere);
      break;
  }
}

void CVelmoraTouch::onHold() {
  if (m_disabled) return;
  m_input.clearInjected(KEY_LBUTTON);
  // A hold drops the held left button and injects a one-shot click instead.
  m_input.injectClick(KEY_TOUCH_HOLD);
}

void CVelmoraTouch::onMove() {
  if (!m_disabled) m_input.setMousePosition(getGesturePoint());
}

void CVelmoraTouch::onTap(int count) {
  if (m_disabled) return;
  // Releases the key that onGestureBegin pressed for the same count; a count above 3 injects
  // nothing.
  if (count == 1) m_input.injectKey(KEY_LBUTTON, false);
  if (count == 2) m_input.injectKey(KEY_TOUCH_TWO, false);
  if (count == 3) m_input.injectKey(KEY_TOUCH_THREE, false);
}

void CVelmoraTouch::onFlick(int direction) {
  if (m_disabled) return;
  // Flick codes follow the Direction order from KEY_FLICK_FIRST, so FLICK_LEFT (3) gives
  // KEY_FLICK_FIRST + 3; the held left-button and two-finger states are then dropped.
  m_input.injectClick(KEY_FLICK_FIRST + direction);
  m_input.clearInjected(KEY_LBUTTON);
  m_input.clearInjected(KEY_TOUCH_TWO);
}

}  // namespace velmora
