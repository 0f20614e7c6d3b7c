// CScriptedInputSource: an input source driven by commands instead of devices, for
// tests and the headless runner. States persist until changed; "click" presses for
// exactly one frame. As a cursor control it keeps the cursor's visibility and takes
// pointer moves, so a later sample of the pointer sees the moved point.
// Finger and input-method events are queued for the next sample. Like a keyboard behind
// an input method, Backspace, Enter and Escape pressed while a composition is open
// belong to the composition and never reach the key table.
// Commands (one per call, words separated by spaces):
//   key K down|up|click        K: a code 0-255 in decimal, or one letter or digit
//   button N down|up|click     N: 1 left, 2 right, 3 middle
//   wheel +N | -N              N notches away from (+) or towards (-) the user
//   mouse at X,Y               cursor in client coordinates (and inside the client)
//   mouse outside | inside
//   focus on | off
//   joystick none | attach | lose
//   joystick button N down|up  N: 0-31
//   joystick axis A V          A: x y z rx ry rz slider0 slider1, V: -1000 to 1000
//   joystick hat N V|centre    N: 0-3, V: hundredths of a degree
#pragma once

#include <map>
#include <string>
#include <vector>

#include "input/ICursorControl.h"
#include "input/IInputSource.h"
#include "input/KeyCodes.h"

namespace velmora {

class CScriptedInputSource : public IInputSource, public ICursorControl {
 public:
  // Returns an error text, empty on success; a bad command changes nothing.
  std::string command(const std::string& line);

  void setKey(int code, bool down);
  void clickKey(int code);
  void setCursor(int x, int y);
  void setCursorInClient(bool inside) { m_cursorInClient = inside; }
  void setForeground(bool foreground) { m_foreground = foreground; }
  void setMouseButtonsSwapped(bool swapped) { m_swapped = swapped; }
  void postWheel(int delta) { m_wheelDeltas.push_back(delta); }
  void postTouch(const TTouchEvent& event) { m_touchEvents.push_back(event); }
  void postText(const TTextEvent& event);
  bool compositionOpen() const { return m_compositionOpen; }
  bool textInputActive() const { return m_textInputActive; }
  void setClipboardText(std::string text) { m_clipboard = std::move(text); }
  void setJoystickAttached(bool attached) { m_joystickAttached = attached; }
  void loseJoystickOnce() { m_joystickLost = true; }
  JoystickState& joystick() { return m_joystick; }
  TPoint<int> lastMovedCursor() const { return m_cursor; }

  void beginFrame() override;
  bool isForeground() override { return m_foreground; }
  bool isKeyDown(int code) override;
  bool areMouseButtonsSwapped() override { return m_swapped; }
  TPoint<int> cursorClientPosition() override { return m_cursor; }
  bool isCursorInClient() override { return m_cursorInClient; }
  void moveCursor(TPoint<int> client) override { m_cursor = client; }
  std::vector<int> takeWheelDeltas() override;
  std::vector<TTouchEvent> takeTouchEvents() override;
  std::vector<TTextEvent> takeTextEvents() override;
  void startTextInput(int, int, int, int) override { m_textInputActive = true; }
  void stopTextInput() override { m_textInputActive = false; }
  std::string clipboardText() override { return m_clipboard; }
  bool hasJoystick() override { return m_joystickAttached; }
  bool readJoystick(JoystickState& state) override;

  void showCursor(bool show) override { m_cursorShown = show; }
  void warpMouse(TPoint<int> client) override { m_cursor = client; }
  bool isCursorShown() const { return m_cursorShown; }

 private:
  std::string keyCommand(int code, const std::string& action);
  std::string joystickCommand(const std::vector<std::string>& words);

  bool m_keys[KEYBOARD_CODE_COUNT] = {};
  std::map<int, int> m_releaseCountdown;  // code -> frames until a click releases it
  TPoint<int> m_cursor;
  bool m_cursorInClient = true;
  bool m_cursorShown = true;
  bool m_foreground = true;
  bool m_swapped = false;
  std::vector<int> m_wheelDeltas;
  std::vector<TTouchEvent> m_touchEvents;
  std::vector<TTextEvent> m_textEvents;
  bool m_compositionOpen = false;
  bool m_textInputActive = false;
  std::string m_clipboard;
  bool m_joystickAttached = false;
  bool m_joystickLost = false;
  JoystickState m_joystick;
};

}  // namespace velmora
