// Per-frame sampling of keyboard, mouse and joystick, and the queries over it.
#include "input/CInput.h"

namespace velmora {

namespace {
// Axis directions of codes 288-303, in code order: the axis and the sign.
struct AxisDirection {
  JoystickState::Axis axis;
  bool positive;
};
// Entry i serves joystick index 32 + i; for example, index 34 is X positive.
const AxisDirection kAxisDirections[16] = {
    {JoystickState::X, false},       {JoystickState::Y, false},      {JoystickState::X, true},
    {JoystickState::Y, true},        {JoystickState::Z, false},      {JoystickState::Z, true},
    {JoystickState::RX, false},      {JoystickState::RY, false},     {JoystickState::RX, true},
    {JoystickState::RY, true},       {JoystickState::RZ, false},     {JoystickState::RZ, true},
    {JoystickState::SLIDER0, false}, {JoystickState::SLIDER0, true}, {JoystickState::SLIDER1, false},
    {JoystickState::SLIDER1, true},
};

// Hat direction 0 left, 1 up, 2 right, 3 down, or -1 when centred.
int hatDirection(unsigned value) {
  // A low word of FFFF means centred. 22500-31499 is left, 31500 and up or 0-4499 is up, up to
  // 13499 is right, and the rest is down, so 9000 gives 2.
  if ((value & 0xFFFF) == 0xFFFF) return -1;
  if (value >= 22500 && value <= 31499) return 0;
  if (value >= 31500 || value <= 4499) return 1;
  if (value <= 13499) return 2;
  return 3;
}

bool isJoystickIndexDown(const JoystickState& joystick, int index) {
  // Indexes 0-31 are buttons, pressed when bit 0x80 is set.
  if (index < 32) return (joystick.buttons[index] & 0x80) != 0;
  if (index < 48) {
    const AxisDirection& direction = kAxisDirections[index - 32];
    const int value = joystick.axes[direction.axis];
    // The band of ±499 is a dead zone: 500 counts as positive, 499 does not.
    return direction.positive ? value > 499 : value < -499;
  }
  // Each hat has four codes, starting at index 48, so index 53 is hat 1, direction 1 (up).
  const int hat = (index - 48) / 4;
  return hatDirection(joystick.hats[hat]) == (index - 48) % 4;
}
}  // namespace

CInput::CInput(std::shared_ptr<IInputSource> source) : m_source(std::move(source)) {
  // reset runs before the swap flag is read, and m_source must be non-null here.
  reset();
  m_mouseButtonsSwapped = m_source->areMouseButtonsSwapped();
}

void CInput::reset() {
  CInputBase::reset();
  for (int i = 0; i < JOYSTICK_CODE_COUNT; ++i) m_joystickState[i] = m_joystickPressTime[i] = 0;
}

void CInput::update(int now) {
  m_source->beginFrame();
  // Wheel notches are fed in before the base update and before the keys are polled.
  for (int delta : m_source->takeWheelDeltas()) onWheel(delta);
  CInputBase::update(now);
  pollKeyboardAndMouse(now);
  pollJoystick(now);
}

void CInput::pollKeyboardAndMouse(int now) {
  // Cleared each frame, so the cursor is sampled again unless an injected code claims it below.
  m_cursorFrozen = false;
  const bool touching = m_touch && m_touch->isTouching();
  for (int code = 0; code < KEYBOARD_CODE_COUNT; ++code) {
    // Wheel codes are set by onWheel and cleared by consumeIfWheel; they are never sampled from
    // the device.
    if (code == KEY_WHEEL_UP || code == KEY_WHEEL_DOWN) continue;
    // Injected codes follow their queue; the pointer then stays where it was put.
    if (isHeldByInjection(code) || hasQueuedStates(code) || (code == KEY_LBUTTON && touching)) {
      m_cursorFrozen = true;
      continue;
    }
    int physical = code;
    // With swapped buttons, the logical left button reads the physical right one, and the reverse.
    if (m_mouseButtonsSwapped && (code == KEY_LBUTTON || code == KEY_RBUTTON))
      physical = code == KEY_LBUTTON ? KEY_RBUTTON : KEY_LBUTTON;
    sampleKey(code, m_source->isKeyDown(physical), now);
  }
}

void CInput::pollJoystick(int now) {
  // Without a device every control reads as released, so a button held while the pad
  // is unplugged goes up instead of staying held.
  JoystickState joystick;
  if (m_source->hasJoystick() && m_source->readJoystick(joystick)) return;  // lost; skipped until re-acquired
  for (int index = 0; index < JOYSTICK_CODE_COUNT; ++index)
    m_joystickState[index] = nextState(m_joystickState[index], isJoystickIndexDown(joystick, index),
                                       m_joystickPressTime[index], now);
}

int CInput::codeState(int code) const {
  // Joystick codes are offsets into m_joystickState; other codes come from the base key table.
  if (isJoystickCode(code)) return m_joystickState[code - KEY_JOYSTICK_BUTTON];
  return state(code);
}

int CInput::visibleState(int code) {
  // The background test comes first, so no code answers while the window is inactive.
  if (!m_source->isForeground()) return KEY_STATE_UP;
  if ((code == KEY_LBUTTON || code == KEY_RBUTTON) && !m_source->isCursorInClient()) return KEY_STATE_UP;
  return codeState(code);
}

bool CInput::consumeIfWheel(int code, bool answer) {
  // Only a true answer clears the wheel code; a query that answers false leaves the notch for
  // another query.
  if (answer && (code == KEY_WHEEL_UP || code == KEY_WHEEL_DOWN)) setState(code, KEY_STATE_UP);
  return answer;
}

bool CInput::isPush(int code) {
  const int value = visibleState(code);
  return consumeIfWheel(code, value == KEY_STATE_PRESSED || value == KEY_STATE_REPEATED);
}

bool CInput::isDown(int code) {
  const int value = visibleState(code);
  return consumeIfWheel(code,
                        value == KEY_STATE_PRESSED || value == KEY_STATE_HELD || value == KEY_STATE_REPEATED);
}

bool CInput::isDownEdge(int code) {
  return consumeIfWheel(code, visibleState(code) == KEY_STATE_PRESSED);
}

bool CInput::isUpEdge(int code) {
  return consumeIfWheel(code, visibleState(code) == KEY_STATE_RELEASED);
}

// Injected presses (touches) decide on their release, real presses on the press.
bool CInput::isDecide(int code) {
  return hasQueuedStates(code) ? isUpEdge(code) : isDownEdge(code);
}

void CInput::sampleCursor() {
  // The cursor is sampled at most once per frame: the first read freezes the point until the next
  // update clears the flag.
  if (m_cursorFrozen) return;
  m_cursorFrozen = true;
  if (!m_source->isForeground()) {
    // In the background, both points read (-1, -1).
    storeMousePoint({-1, -1}, {-1.0f, -1.0f});
    return;
  }
  const TPoint<int> client = m_source->cursorClientPosition();
  storeMousePoint(client, toGamePoint(client));
}

TPoint<float> CInput::getMousePoint() {
  sampleCursor();
  return CInputBase::getMousePoint();
}

TPoint<int> CInput::getMousePointClient() {
  sampleCursor();
  return CInputBase::getMousePointClient();
}

void CInput::moveMouseTo(float gameX, float gameY) {
  // The game point is converted to client coordinates before the source moves the pointer.
  m_source->moveCursor(toClientPoint(gameX, gameY));
}

}  // namespace velmora
