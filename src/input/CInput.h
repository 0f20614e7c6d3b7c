// CInput: samples the devices once per frame into the key table and answers the five
// questions for codes 0-319 (256-319 from the joystick table). Nothing answers true
// while the game window is in the background, and the mouse buttons answer false
// while the cursor is outside the client area. A wheel code is consumed by the first
// query that sees it.
#pragma once

#include <memory>

#include "input/CInputBase.h"
#include "input/IInputSource.h"

namespace velmora {

class CInput : public CInputBase {
 public:
  explicit CInput(std::shared_ptr<IInputSource> source);

  void update(int now) override;
  void reset() override;

  bool isPush(int code) override;
  bool isDown(int code) override;
  bool isDownEdge(int code) override;
  bool isUpEdge(int code) override;
  bool isDecide(int code) override;

  bool isCursorInClient() override { return m_source->isCursorInClient(); }
  TPoint<float> getMousePoint() override;
  TPoint<int> getMousePointClient() override;

  // Moves the system pointer to a game point (the "mouse" tag).
  void moveMouseTo(float gameX, float gameY);

  void setTouchSource(std::shared_ptr<ITouchSource> touch) { m_touch = std::move(touch); }
  IInputSource& source() { return *m_source; }

  // The raw state of any code 0-319.
  int codeState(int code) const;

 protected:
  static bool isJoystickCode(int code) { return code >= KEY_JOYSTICK_BUTTON && code < KEY_CODE_COUNT; }
  // The state a query sees, or KEY_STATE_UP when the query must answer false.
  int visibleState(int code);
  // A wheel code answering true is set back to up, so only one query sees the notch.
  bool consumeIfWheel(int code, bool answer);

 private:
  void pollKeyboardAndMouse(int now);
  void pollJoystick(int now);
  void sampleCursor();

  std::shared_ptr<IInputSource> m_source;
  std::shared_ptr<ITouchSource> m_touch;
  int m_joystickState[JOYSTICK_CODE_COUNT] = {};
  int m_joystickPressTime[JOYSTICK_CODE_COUNT] = {};
  bool m_mouseButtonsSwapped = false;
  bool m_cursorFrozen = false;
};

}  // namespace velmora
