// Key codes of the input tables: 0-255 virtual keys, the one-shot wheel codes, the
// codes injected by touch gestures, and 256-319 for the first joystick.
#pragma once

namespace velmora {

enum KeyCode : int {
  KEY_LBUTTON = 1,
  KEY_RBUTTON = 2,
  KEY_MBUTTON = 4,
  KEY_RETURN = 13,
  KEY_SHIFT = 16,
  KEY_CONTROL = 17,
  KEY_MENU = 18,  // Alt
  KEY_ESCAPE = 27,
  KEY_SPACE = 32,
  KEY_UP = 38,
  KEY_DOWN = 40,
  KEY_A = 65,
  KEY_WHEEL_UP = 136,    // one notch away from the user
  KEY_WHEEL_DOWN = 137,  // one notch towards the user
  KEY_TOUCH_TWO = 139,
  KEY_TOUCH_THREE = 140,
  KEY_TOUCH_HOLD = 143,
  KEY_FLICK_FIRST = 151,      // 151-154: flicks; 151 goes with Up, 153 with Down
  KEY_JOYSTICK_BUTTON = 256,  // 256-287: buttons 0-31
  KEY_JOYSTICK_AXIS = 288,    // 288-303: axis directions
  KEY_JOYSTICK_HAT = 304,     // 304-319: hats 0-3, each left, up, right, down
  KEY_CODE_COUNT = 320,
};

constexpr int KEYBOARD_CODE_COUNT = 256;
constexpr int JOYSTICK_CODE_COUNT = 64;

// Key states of the per-code tables.
enum KeyState : int {
  KEY_STATE_UP = 0,
  KEY_STATE_PRESSED = 1,   // went down this frame
  KEY_STATE_HELD = 2,      // held, for less than the repeat delay
  KEY_STATE_REPEATED = 3,  // held for longer than the repeat delay
  KEY_STATE_RELEASED = 4,  // went up this frame
};

}  // namespace velmora
