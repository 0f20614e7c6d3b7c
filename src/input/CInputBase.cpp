// Key table, coordinate mapping and injection queues.
#include "input/CInputBase.h"

#include <climits>
#include <cmath>

namespace velmora {

namespace {
// Function-local static that holds the first input object constructed; returning a reference lets
// the constructor and destructor both read and assign it.
CInputBase*& primaryInput() {
  static CInputBase* input = nullptr;
  return input;
}
}  // namespace

// Only registers when no input is registered, so a later input never replaces the first one while
// it lives; CKeyConfig falls back to this pointer when given none.
CInputBase::CInputBase() {
  if (primaryInput() == nullptr) primaryInput() = this;
}

// Clears the slot only when this object holds it; the next input constructed after that becomes
// the new primary.
CInputBase::~CInputBase() {
  if (primaryInput() == this) primaryInput() = nullptr;
}

CInputBase* CInputBase::primary() {
  return primaryInput();
}

// Plays back one queued state per code per frame; codes with empty queues keep their state. For
// example, injectKey(c, true) queues PRESSED and HELD, so c reads PRESSED this frame, HELD the
// next, and stays HELD once the queue is empty.
void CInputBase::update(int /*now*/) {
  for (int code = 0; code < KEYBOARD_CODE_COUNT; ++code) {
    if (m_queues[code].empty()) continue;
    m_state[code] = m_queues[code].front();
    m_queues[code].pop_front();
  }
}

// Leaves the injection queues alone, so states queued before a reset still play back on the
// following updates.
void CInputBase::reset() {
  for (int code = 0; code < KEYBOARD_CODE_COUNT; ++code) {
    m_state[code] = KEY_STATE_UP;
    m_pressTime[code] = 0;
    m_heldByInjection[code] = false;
  }
}

// Codes outside 0-255 read as UP, so every query below accepts any int without its own bounds
// check.
int CInputBase::state(int code) const {
  return isKeyboardCode(code) ? m_state[code] : KEY_STATE_UP;
}

// True on the press frame and on every frame in the repeat state.
bool CInputBase::isPush(int code) {
  const int value = state(code);
  return value == KEY_STATE_PRESSED || value == KEY_STATE_REPEATED;
}

bool CInputBase::isDown(int code) {
  const int value = state(code);
  return value == KEY_STATE_PRESSED || value == KEY_STATE_HELD || value == KEY_STATE_REPEATED;
}

bool CInputBase::isDownEdge(int code) {
  return state(code) == KEY_STATE_PRESSED;
}

bool CInputBase::isUpEdge(int code) {
  return state(code) == KEY_STATE_RELEASED;
}

bool CInputBase::isPointIn(float left, float top, float right, float bottom) {
  const TPoint<float> point = getMousePoint();
  return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

void CInputBase::setOffset(float x, float y) {
  m_offsetX = x;
  m_offsetY = y;
}

// Example with a repeat delay of 500 and a press sampled at 1000: PRESSED (pressTime = 1000), HELD
// at 1500 since 1500 is not above the sum, REPEATED from 1501 on (pressTime is not advanced, so
// every later frame stays REPEATED), RELEASED on the first sample up, then UP. A press sampled
// right after RELEASED goes straight back to PRESSED.
int CInputBase::nextState(int oldState, bool downNow, int& pressTime, int now) const {
  if (oldState == KEY_STATE_UP || oldState == KEY_STATE_RELEASED) {
    if (!downNow) return KEY_STATE_UP;
    pressTime = now;
    return KEY_STATE_PRESSED;
  }
  if (!downNow) return KEY_STATE_RELEASED;
  return pressTime + m_repeatDelay < now ? KEY_STATE_REPEATED : KEY_STATE_HELD;
}

// States play from the front, so the back of the queue is where the code ends up.
int CInputBase::lastQueuedState(int code) const {
  return m_queues[code].empty() ? m_state[code] : m_queues[code].back();
}

// Compares against the state after the queue, so a second down with a press already queued or held
// adds nothing. A down queues PRESSED then HELD, so the down edge lasts exactly one frame; an up
// queues RELEASED then UP. The injection flag changes even when nothing is queued.
void CInputBase::injectKey(int code, bool down) {
  if (!isKeyboardCode(code)) return;
  const int last = lastQueuedState(code);
  if (down) {
    if (last != KEY_STATE_PRESSED && last != KEY_STATE_HELD) {
      m_queues[code].push_back(KEY_STATE_PRESSED);
      m_queues[code].push_back(KEY_STATE_HELD);
    }
    m_heldByInjection[code] = true;
  } else {
    if (last != KEY_STATE_RELEASED && last != KEY_STATE_UP) {
      m_queues[code].push_back(KEY_STATE_RELEASED);
      m_queues[code].push_back(KEY_STATE_UP);
    }
    m_heldByInjection[code] = false;
  }
}

// Queues press, release and up unconditionally, one per frame, whatever the current state, and
// leaves the injection flag untouched.
void CInputBase::injectClick(int code) {
  if (!isKeyboardCode(code)) return;
  for (int value : {KEY_STATE_PRESSED, KEY_STATE_RELEASED, KEY_STATE_UP}) m_queues[code].push_back(value);
}

// Drops every pending state and queues a single UP, so the next update forces the key up even in
// the middle of an injected press.
void CInputBase::clearInjected(int code) {
  if (!isKeyboardCode(code)) return;
  m_queues[code].clear();
  m_queues[code].push_back(KEY_STATE_UP);
  m_heldByInjection[code] = false;
}

void CInputBase::setMousePosition(TPoint<int> client) {
  storeMousePoint(client, toGamePoint(client));
}

// Writes the state directly instead of queueing it.
void CInputBase::onWheel(int delta) {
  if (delta == 120) m_state[KEY_WHEEL_UP] = KEY_STATE_PRESSED;
  if (delta == -120) m_state[KEY_WHEEL_DOWN] = KEY_STATE_PRESSED;
}

// Scales a single notch to the 120 that onWheel accepts; a multi-notch event such as 2 is dropped.
void CInputBase::onWheelNotches(int notches) {
  if (notches == 1 || notches == -1) onWheel(notches * 120);
}

// Example: an 800-wide game drawn 1440 wide from (240, 0) gives scale 800 / 1440 ≈ 0.5556 and
// offset (240, 0), so client (960, 540) maps to game ((960 - 240) × 0.5556, 540 × 0.5556) = (400,
// 300). The negated comparison also rejects a NaN width.
void CInputBase::setScreenLayout(int gameWidth, float viewX, float viewY, float viewWidth) {
  if (gameWidth <= 0 || !(viewWidth > 0.0f)) return;
  setScale(static_cast<float>(gameWidth) / viewWidth);
  setOffset(viewX, viewY);
}

// Inverts toGamePoint: divides by the scale, then adds the offset. With the layout above, game
// (400, 300) gives 400 / 0.5556 + 240 = 960 and 300 / 0.5556 = 540.
TPoint<int> CInputBase::toClientPoint(float gameX, float gameY) const {
  // A zero scale would put every game point at infinity; treat it as unscaled. The
  // scale is a rounded float (800 / 1440), so a point that maps back to a whole client
  // pixel may come out a hair below it; a small tolerance keeps it on that pixel.
  // Points far outside any screen are clamped so that the conversion stays defined.
  const double scale = getScale() != 0.0f ? getScale() : 1.0;
  constexpr double kTolerance = 1e-3;
  const auto toPixel = [](double client) {
    if (!(client >= INT_MIN)) return INT_MIN;  // NaN included
    if (client >= INT_MAX) return INT_MAX;
    return static_cast<int>(std::floor(client));
  };
  return {toPixel(gameX / scale + getOffsetX() + kTolerance),
          toPixel(gameY / scale + getOffsetY() + kTolerance)};
}

// Subtracts the offset before scaling, so client points left of or above the picture (the side
// bars) give negative game coordinates.
TPoint<float> CInputBase::toGamePoint(TPoint<int> client) const {
  return {(static_cast<float>(client.x) - m_offsetX) * m_scale,
          (static_cast<float>(client.y) - m_offsetY) * m_scale};
}

// Keeps the client point and its game point together, so each getter returns a stored value
// without mapping back.
void CInputBase::storeMousePoint(TPoint<int> client, TPoint<float> game) {
  m_mousePointClient = client;
  m_mousePoint = game;
}

}  // namespace velmora
