// CInputBase: the per-code key table (states 0-4 with press times), the mapping from
// client to game coordinates, and the injection queues through which touch gestures
// and tests feed key states, one state per frame. Codes 0-255 only; CInput adds the
// devices and the joystick codes.
#pragma once

#include <deque>

#include "core/TPoint.h"
#include "input/KeyCodes.h"

namespace velmora {

class CInputBase {
 public:
  CInputBase();
  virtual ~CInputBase();
  CInputBase(const CInputBase&) = delete;
  CInputBase& operator=(const CInputBase&) = delete;

  // The first input object constructed in the process (the key configuration binds
  // to it), or nullptr.
  static CInputBase* primary();

  virtual void update(int now);
  virtual void reset();

  virtual bool isPush(int code);
  virtual bool isDown(int code);
  virtual bool isDownEdge(int code);
  virtual bool isUpEdge(int code);
  virtual bool isDecide(int code) = 0;

  // The mouse point lies within the rectangle, edges included.
  virtual bool isPointIn(float left, float top, float right, float bottom);
  virtual bool isCursorInClient() { return true; }
  virtual TPoint<float> getMousePoint() { return m_mousePoint; }
  virtual TPoint<int> getMousePointClient() { return m_mousePointClient; }

  virtual int getRepeatDelay() const { return m_repeatDelay; }
  virtual float getScale() const { return m_scale; }
  virtual float getOffsetX() const { return m_offsetX; }
  virtual float getOffsetY() const { return m_offsetY; }
  virtual void setRepeatDelay(int milliseconds) { m_repeatDelay = milliseconds; }
  virtual void setScale(float scale) { m_scale = scale; }
  virtual void setOffset(float x, float y);
  // Sets scale and offset from where the game picture is shown in the client area:
  // gameWidth game pixels drawn viewWidth client pixels wide from (viewX, viewY), side
  // bars included. A non-positive width keeps the mapping as it was.
  void setScreenLayout(int gameWidth, float viewX, float viewY, float viewWidth);
  // The client point under a game point (the inverse mapping, rounded down).
  TPoint<int> toClientPoint(float gameX, float gameY) const;

  virtual void injectKey(int code, bool down);
  virtual void injectClick(int code);
  virtual void clearInjected(int code);
  virtual void setMousePosition(TPoint<int> client);

  // A wheel message: exactly +120 posts code 136, exactly -120 posts 137; any other
  // delta (a fast wheel's 240, a smooth wheel's fraction) is ignored.
  void onWheel(int delta);
  // A wheel event in notches (+1 away from the user, -1 towards): one notch per event
  // counts, as a wheel message of exactly 120 would.
  void onWheelNotches(int notches);

  // The raw state of a code 0-255 (KEY_STATE_UP for others).
  int state(int code) const;

 protected:
  static bool isKeyboardCode(int code) { return code >= 0 && code < KEYBOARD_CODE_COUNT; }
  bool hasQueuedStates(int code) const { return isKeyboardCode(code) && !m_queues[code].empty(); }
  bool isHeldByInjection(int code) const { return isKeyboardCode(code) && m_heldByInjection[code]; }
  // The state after one sample of a key, from the old state and the press time.
  int nextState(int oldState, bool downNow, int& pressTime, int now) const;
  TPoint<float> toGamePoint(TPoint<int> client) const;
  void storeMousePoint(TPoint<int> client, TPoint<float> game);
  void setState(int code, int value) { m_state[code] = value; }
  // Moves a code 0-255 one frame on with the key's current physical state.
  void sampleKey(int code, bool downNow, int now) {
    m_state[code] = nextState(m_state[code], downNow, m_pressTime[code], now);
  }

 private:
  // The state the code will have once its queue has run out.
  int lastQueuedState(int code) const;

  int m_repeatDelay = 500;
  float m_scale = 1.0f;
  float m_offsetX = 0.0f;
  float m_offsetY = 0.0f;
  int m_state[KEYBOARD_CODE_COUNT] = {};
  int m_pressTime[KEYBOARD_CODE_COUNT] = {};
  bool m_heldByInjection[KEYBOARD_CODE_COUNT] = {};
  TPoint<float> m_mousePoint;
  TPoint<int> m_mousePointClient;
  std::deque<int> m_queues[KEYBOARD_CODE_COUNT];
};

}  // namespace velmora
