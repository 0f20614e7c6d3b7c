// Scancodes are positions on a US layout, which is what virtual-key numbers of letters,
// digits and punctuation describe too.
#include "platform/SdlKeyMap.h"

#include <SDL.h>

#include <array>

#include "platform/VirtualKeys.h"

namespace velmora::platform {

namespace {
// One scancode and the virtual-key number it produces.
struct KeyPair {
  SDL_Scancode scancode;
  int virtualKey;
};

// Keys whose numbers follow no simple run. Two scancodes may share a number (Return and keypad
// Enter, both Shift keys and so on), which makes the reverse lookup return the lower scancode.
const KeyPair kFixedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, vk::BACK},       {SDL_SCANCODE_TAB, vk::TAB},
    {SDL_SCANCODE_CLEAR, vk::CLEAR},          {SDL_SCANCODE_RETURN, vk::RETURN},
    {SDL_SCANCODE_KP_ENTER, vk::RETURN},      {SDL_SCANCODE_PAUSE, vk::PAUSE},
    {SDL_SCANCODE_CAPSLOCK, vk::CAPITAL},     {SDL_SCANCODE_ESCAPE, vk::ESCAPE},
    {SDL_SCANCODE_SPACE, vk::SPACE},          {SDL_SCANCODE_PAGEUP, vk::PRIOR},
    {SDL_SCANCODE_PAGEDOWN, vk::NEXT},        {SDL_SCANCODE_END, vk::END},
    {SDL_SCANCODE_HOME, vk::HOME},            {SDL_SCANCODE_LEFT, vk::LEFT},
    {SDL_SCANCODE_UP, vk::UP},                {SDL_SCANCODE_RIGHT, vk::RIGHT},
    {SDL_SCANCODE_DOWN, vk::DOWN},            {SDL_SCANCODE_PRINTSCREEN, vk::SNAPSHOT},
    {SDL_SCANCODE_INSERT, vk::INSERT},        {SDL_SCANCODE_DELETE, vk::DELETE_KEY},
    {SDL_SCANCODE_LGUI, vk::LWIN},            {SDL_SCANCODE_RGUI, vk::RWIN},
    {SDL_SCANCODE_APPLICATION, vk::APPS},     {SDL_SCANCODE_KP_MULTIPLY, vk::MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, vk::ADD},          {SDL_SCANCODE_KP_MINUS, vk::SUBTRACT},
    {SDL_SCANCODE_KP_PERIOD, vk::DECIMAL},    {SDL_SCANCODE_KP_DIVIDE, vk::DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, vk::SCROLL},
    {SDL_SCANCODE_LSHIFT, vk::SHIFT},         {SDL_SCANCODE_RSHIFT, vk::SHIFT},
    {SDL_SCANCODE_LCTRL, vk::CONTROL},        {SDL_SCANCODE_RCTRL, vk::CONTROL},
    {SDL_SCANCODE_LALT, vk::MENU},            {SDL_SCANCODE_RALT, vk::MENU},
    {SDL_SCANCODE_SEMICOLON, vk::OEM_1},      {SDL_SCANCODE_EQUALS, vk::OEM_PLUS},
    {SDL_SCANCODE_COMMA, vk::OEM_COMMA},      {SDL_SCANCODE_MINUS, vk::OEM_MINUS},
    {SDL_SCANCODE_PERIOD, vk::OEM_PERIOD},    {SDL_SCANCODE_SLASH, vk::OEM_2},
    {SDL_SCANCODE_GRAVE, vk::OEM_3},          {SDL_SCANCODE_LEFTBRACKET, vk::OEM_4},
    {SDL_SCANCODE_BACKSLASH, vk::OEM_5},      {SDL_SCANCODE_RIGHTBRACKET, vk::OEM_6},
    {SDL_SCANCODE_APOSTROPHE, vk::OEM_7},     {SDL_SCANCODE_NONUSBACKSLASH, vk::OEM_102},
    {SDL_SCANCODE_INTERNATIONAL1, 0xC1},      {SDL_SCANCODE_INTERNATIONAL3, vk::OEM_5},
};

// Scancodes left unset keep 0, meaning "no virtual key".
std::array<int, SDL_NUM_SCANCODES> buildScancodeTable() {
  std::array<int, SDL_NUM_SCANCODES> table{};
  // Letters are contiguous in both numberings, so A+i maps to KEY_A+i.
  for (int i = 0; i < 26; ++i) table[SDL_SCANCODE_A + i] = vk::KEY_A + i;
  // SDL orders the digit row 1..9, 0.
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_1 + i] = vk::KEY_0 + 1 + i;
  // Example: i = 4 above is the "5" key, giving KEY_0 + 5 = 0x35; 0 comes last in SDL's order, so
  // it is set alone.
  table[SDL_SCANCODE_0] = vk::KEY_0;
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_KP_1 + i] = vk::NUMPAD0 + 1 + i;
  table[SDL_SCANCODE_KP_0] = vk::NUMPAD0;
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F1 + i] = vk::F1 + i;
  // F13 onward continue the F1 run: F13 gives F1 + 12 = 0x7C, up to F24 at 0x87.
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F13 + i] = vk::F1 + 12 + i;
  // Applied after the ranges, so an entry here overrides them.
  for (const auto& pair : kFixedKeys) table[pair.scancode] = pair.virtualKey;
  return table;
}

const std::array<int, SDL_NUM_SCANCODES>& scancodeTable() {
  // Built once, on first use; C++ makes this initialization thread-safe.
  static const auto table = buildScancodeTable();
  return table;
}
}  // namespace

int virtualKeyFromScancode(int scancode) {
  // Keeps indexing inside the table; 0 (unknown) and out-of-range values both give 0.
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return scancodeTable()[static_cast<std::size_t>(scancode)];
}

int scancodeFromVirtualKey(int virtualKey) {
  // The table holds only generic Shift, Ctrl and Alt, so the sided numbers are answered here.
  switch (virtualKey) {
    case vk::LSHIFT: return SDL_SCANCODE_LSHIFT;
    case vk::RSHIFT: return SDL_SCANCODE_RSHIFT;
    case vk::LCONTROL: return SDL_SCANCODE_LCTRL;
    case vk::RCONTROL: return SDL_SCANCODE_RCTRL;
    case vk::LMENU: return SDL_SCANCODE_LALT;
    case vk::RMENU: return SDL_SCANCODE_RALT;
    default: break;
  }
  const auto& table = scancodeTable();
  // A linear scan; the first match, the lowest scancode, wins.
  for (std::size_t scancode = 1; scancode < table.size(); ++scancode)
    if (table[scancode] == virtualKey) return static_cast<int>(scancode);
  return 0;
}

}  // namespace velmora::platform
