// IInputSource: where the per-frame input sampling reads the devices. The window back
// end provides one from the window system; CScriptedInputSource serves tests and the
// headless runner. All calls happen on the main thread.
#pragma once

#include <string>
#include <vector>

#include "core/TPoint.h"

namespace velmora {

// The first joystick as the device reports it: button bytes (top bit set while
// pressed), axes on the range -1000 to 1000, and hats in hundredths of a degree
// (centred when the low word is 0xFFFF).
struct JoystickState {
  enum Axis { X, Y, Z, RX, RY, RZ, SLIDER0, SLIDER1, AXIS_COUNT };
  unsigned char buttons[32] = {};
  int axes[AXIS_COUNT] = {};
  unsigned hats[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};

// One finger event: a contact id and a point in client coordinates. CANCEL lifts every
// finger (the device went away).
struct TTouchEvent {
  enum Kind { DOWN, MOVE, UP, CANCEL };
  Kind kind = DOWN;
  int id = 0;
  TPoint<int> client;
};

// What the input method sends: a finished string (COMMIT), or the composition being
// edited with its caret in characters (COMPOSE; an empty text ends the composition).
// Texts are UTF-8 as the input method delivered them (not yet checked).
struct TTextEvent {
  enum Kind { COMMIT, COMPOSE };
  Kind kind = COMMIT;
  std::string text;
  int caret = 0;
};

class IInputSource {
 public:
  virtual ~IInputSource() = default;

  // Called once at the start of every input update.
  virtual void beginFrame() {}
  // Whether the game window (or its companion window) has the input focus.
  virtual bool isForeground() = 0;
  // The current state of a virtual key 0-255 (mouse buttons 1, 2, 4, 5, 6 included).
  virtual bool isKeyDown(int code) = 0;
  virtual bool areMouseButtonsSwapped() { return false; }
  // Cursor position in client coordinates of the game window.
  virtual TPoint<int> cursorClientPosition() = 0;
  virtual bool isCursorInClient() = 0;
  // Moves the system pointer to a client point.
  virtual void moveCursor(TPoint<int> client) {}
  // Wheel deltas (120 per notch, positive away from the user) since the last call.
  virtual std::vector<int> takeWheelDeltas() { return {}; }

  // Finger and input-method events since the last call, in the order they happened.
  virtual std::vector<TTouchEvent> takeTouchEvents() { return {}; }
  virtual std::vector<TTextEvent> takeTextEvents() { return {}; }
  // Whether the system offers a touch device.
  virtual bool hasTouchDevice() { return false; }
  // Text entry: the input method is switched on with its candidate window placed next to
  // the client rectangle (the caret), or switched off.
  virtual void startTextInput(int x, int y, int width, int height) {}
  virtual void stopTextInput() {}
  // The desktop clipboard's text (UTF-8), "" when there is none.
  virtual std::string clipboardText() { return ""; }

  virtual bool hasJoystick() { return false; }
  // Returns true on failure (device lost; it is acquired again for the next frame).
  virtual bool readJoystick(JoystickState& state) { return true; }
};

// The touch layer's answer that takes over the left button while a finger is down.
class ITouchSource {
 public:
  virtual ~ITouchSource() = default;
  virtual bool isTouching() const = 0;
};

}  // namespace velmora
