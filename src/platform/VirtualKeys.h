// The virtual-key numbers that scripts and key configurations use (0-255), with the
// mouse buttons as codes 1, 2 and 4. Platform key events are mapped to these numbers in
// one table (SdlKeyMap.cpp).
#pragma once

namespace velmora::vk {

enum : int {
  LBUTTON = 0x01, RBUTTON = 0x02, CANCEL = 0x03, MBUTTON = 0x04, XBUTTON1 = 0x05, XBUTTON2 = 0x06,
  BACK = 0x08, TAB = 0x09, CLEAR = 0x0C, RETURN = 0x0D, SHIFT = 0x10, CONTROL = 0x11, MENU = 0x12,
  PAUSE = 0x13, CAPITAL = 0x14, ESCAPE = 0x1B, SPACE = 0x20, PRIOR = 0x21, NEXT = 0x22, END = 0x23,
  HOME = 0x24, LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28, SNAPSHOT = 0x2C, INSERT = 0x2D,
  DELETE_KEY = 0x2E, KEY_0 = 0x30, KEY_A = 0x41, LWIN = 0x5B, RWIN = 0x5C, APPS = 0x5D,
  NUMPAD0 = 0x60, MULTIPLY = 0x6A, ADD = 0x6B, SEPARATOR = 0x6C, SUBTRACT = 0x6D, DECIMAL = 0x6E,
  DIVIDE = 0x6F, F1 = 0x70, F4 = 0x73, F5 = 0x74, F10 = 0x79, F12 = 0x7B, F24 = 0x87, NUMLOCK = 0x90,
  SCROLL = 0x91, LSHIFT = 0xA0, RSHIFT = 0xA1, LCONTROL = 0xA2, RCONTROL = 0xA3, LMENU = 0xA4,
  RMENU = 0xA5, OEM_1 = 0xBA, OEM_PLUS = 0xBB, OEM_COMMA = 0xBC, OEM_MINUS = 0xBD, OEM_PERIOD = 0xBE,
  OEM_2 = 0xBF, OEM_3 = 0xC0, OEM_4 = 0xDB, OEM_5 = 0xDC, OEM_6 = 0xDD, OEM_7 = 0xDE, OEM_102 = 0xE2,
};

// Wheel notches and the first joystick live beside the keyboard codes.
constexpr int WHEEL_AWAY = 136;
constexpr int WHEEL_TOWARDS = 137;
constexpr int JOYSTICK_FIRST = 256;
constexpr int JOYSTICK_LAST = 319;

}  // namespace velmora::vk
