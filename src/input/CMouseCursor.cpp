// Cursor visibility, automatic hiding and pointer moves for the "mouse" tag.
#include "input/CMouseCursor.h"

#include "input/CInputBase.h"

namespace velmora {

CMouseCursor::CMouseCursor(std::shared_ptr<ICursorControl> control) : m_control(std::move(control)) {}

void CMouseCursor::show(bool shown) {
  m_shown = shown;
  if (m_control) m_control->showCursor(shown);
}

void CMouseCursor::setHidden(bool hidden) {
  m_hiddenOnRequest = hidden;
  m_hiddenAutomatically = false;
  show(!hidden);
}

void CMouseCursor::setAutoHide(int milliseconds) {
  m_autoHide = milliseconds > 0 ? milliseconds : 0;
  if (m_autoHide != 0) return;
  m_hiddenOnRequest = m_hiddenAutomatically = false;
  m_movementNoted = false;
  show(true);
}

void CMouseCursor::moveTo(const CInputBase& input, float gameX, float gameY) {
  if (m_control) m_control->warpMouse(input.toClientPoint(gameX, gameY));
}

void CMouseCursor::onMouseMoved(int now) {
  if (m_hiddenAutomatically && !m_hiddenOnRequest) {
    m_hiddenAutomatically = false;
    show(true);
  }
  m_movementNoted = true;
  m_lastMovement = now;
}

void CMouseCursor::update(int now) {
  if (m_autoHide == 0 || !m_movementNoted || now - m_lastMovement < m_autoHide) return;
  m_movementNoted = false;
  if (m_hiddenOnRequest) return;
  m_hiddenAutomatically = true;
  show(false);
}

void applyWindowInputEvent(const platform::WindowEvent& event, CInputBase& input, CMouseCursor* cursor,
                           int now) {
  switch (event.type) {
    case platform::WindowEvent::MOUSE_WHEEL:
      input.onWheelNotches(event.wheel);
      break;
    case platform::WindowEvent::MOUSE_MOVE:
      if (cursor != nullptr) cursor->onMouseMoved(now);
      break;
    default:
      break;
  }
}

}  // namespace velmora
