// Key codes of the input tables: 0-255 virtual keys (numbered in platform/VirtualKeys.h),
// the one-shot wheel codes, the codes injected by touch gestures, and 256-319 for the
// first joystick.
#pragma once

#include "platform/VirtualKeys.h"

namespace velmora {

enum KeyCode : int {
  KEY_LBUTTON = vk::LBUTTON,
  KEY_RBUTTON = vk::RBUTTON,
  KEY_MBUTTON = vk::MBUTTON,
  KEY_BACK = vk::BACK,  // Backspace
  KEY_TAB = vk::TAB,
  KEY_RETURN = vk::RETURN,
  KEY_SHIFT = vk::SHIFT,
  KEY_CONTROL = vk::CONTROL,
  KEY_MENU = vk::MENU,  // Alt
  KEY_ESCAPE = vk::ESCAPE,
  KEY_SPACE = vk::SPACE,
  KEY_END = vk::END,
  KEY_HOME = vk::HOME,
  KEY_LEFT = vk::LEFT,
  KEY_RIGHT = vk::RIGHT,
  KEY_DELETE = vk::DELETE_KEY,
  KEY_V = vk::KEY_A + ('V' - 'A'),
  KEY_UP = vk::UP,
  KEY_DOWN = vk::DOWN,
  KEY_A = vk::KEY_A,
  KEY_WHEEL_UP = vk::WHEEL_AWAY,       // one notch away from the user
  KEY_WHEEL_DOWN = vk::WHEEL_TOWARDS,  // one notch towards the user
  KEY_TOUCH_TWO = 139,
  KEY_TOUCH_THREE = 140,
  KEY_TOUCH_HOLD = 143,
  KEY_FLICK_FIRST = 151,                     // 151-154: flicks; 151 goes with Up, 153 with Down
  KEY_JOYSTICK_BUTTON = vk::JOYSTICK_FIRST,  // 256-287: buttons 0-31
  KEY_JOYSTICK_AXIS = 288,                   // 288-303: axis directions
  KEY_JOYSTICK_HAT = 304,                    // 304-319: hats 0-3, each left, up, right, down
  KEY_CODE_COUNT = vk::JOYSTICK_LAST + 1,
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
