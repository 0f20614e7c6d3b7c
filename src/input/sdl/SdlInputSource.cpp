// SDL2 devices behind the input source. Virtual keys come from the one scancode table;
// joystick controls are converted to what the input table expects: button bytes with
// the top bit set, axes on -1000..1000 and hats in hundredths of a degree.
#include "input/sdl/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "platform/NativeWindow.h"
#include "platform/SdlKeyMap.h"
#include "platform/VirtualKeys.h"

namespace velmora::platform {

namespace {
static_assert(SDL_NUM_SCANCODES <= 512, "the scancode mirror must cover every SDL scancode");

// Sticks rest a little off centre; the usual thumb-stick dead zone reads that noise as
// centred. Outside it the value is not stretched, so a direction still counts from
// half the travel on, as the input table's threshold of 500 means.
constexpr int kStickDeadZone = 7849;
constexpr int kTriggerDeadZone = 3855;

int scaleAxis(int raw, int deadZone) {
  const int magnitude = std::min(raw < 0 ? -raw : raw, 32767);
  if (magnitude <= deadZone) return 0;
  const int value = magnitude * 1000 / 32767;
  return raw < 0 ? -value : value;
}

// SDL hat bits to hundredths of a degree clockwise from up; centred (or an
// impossible combination such as up and down together) gives 0xFFFF.
unsigned hatAngle(Uint8 bits) {
  switch (bits) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return 0xFFFF;
  }
}

int sdlMouseButton(int virtualKey) {
  switch (virtualKey) {
    case vk::LBUTTON:
      return SDL_BUTTON_LEFT;
    case vk::RBUTTON:
      return SDL_BUTTON_RIGHT;
    case vk::MBUTTON:
      return SDL_BUTTON_MIDDLE;
    case vk::XBUTTON1:
      return SDL_BUTTON_X1;
    case vk::XBUTTON2:
      return SDL_BUTTON_X2;
    default:
      return 0;
  }
}

// Buttons keep SDL's controller order (A, B, X, Y, back, guide, start, stick clicks,
// shoulders, d-pad, ...); the d-pad is also hat 0, as pads report it as a hat.
void readController(SDL_GameController* controller, JoystickState& state) {
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX && button < 32; ++button)
    state.buttons[button] =
        SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button)) ? 0x80 : 0;
  auto axis = [controller](SDL_GameControllerAxis which) {
    return SDL_GameControllerGetAxis(controller, which);
  };
  state.axes[JoystickState::X] = scaleAxis(axis(SDL_CONTROLLER_AXIS_LEFTX), kStickDeadZone);
  state.axes[JoystickState::Y] = scaleAxis(axis(SDL_CONTROLLER_AXIS_LEFTY), kStickDeadZone);
  state.axes[JoystickState::RX] = scaleAxis(axis(SDL_CONTROLLER_AXIS_RIGHTX), kStickDeadZone);
  state.axes[JoystickState::RY] = scaleAxis(axis(SDL_CONTROLLER_AXIS_RIGHTY), kStickDeadZone);
  // Triggers rest at 0 and only move in the positive direction.
  state.axes[JoystickState::Z] = scaleAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), kTriggerDeadZone);
  state.axes[JoystickState::RZ] = scaleAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), kTriggerDeadZone);
  auto pressed = [controller](SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(controller, button) != 0;
  };
  Uint8 dpad = SDL_HAT_CENTERED;
  if (pressed(SDL_CONTROLLER_BUTTON_DPAD_UP)) dpad |= SDL_HAT_UP;
  if (pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) dpad |= SDL_HAT_RIGHT;
  if (pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) dpad |= SDL_HAT_DOWN;
  if (pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) dpad |= SDL_HAT_LEFT;
  state.hats[0] = hatAngle(dpad);
}

// A plain joystick's axes come in the driver's order, which on the common drivers is
// X, Y, Z, X-rotation, Y-rotation, Z-rotation, then the sliders (throttle, rudder).
void readJoystickDevice(SDL_Joystick* joystick, JoystickState& state) {
  const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
  for (int button = 0; button < buttons; ++button)
    state.buttons[button] = SDL_JoystickGetButton(joystick, button) ? 0x80 : 0;
  const int axes = std::min(SDL_JoystickNumAxes(joystick), static_cast<int>(JoystickState::AXIS_COUNT));
  for (int axis = 0; axis < axes; ++axis)
    state.axes[axis] = scaleAxis(SDL_JoystickGetAxis(joystick, axis), kStickDeadZone);
  const int hats = std::min(SDL_JoystickNumHats(joystick), 4);
  for (int hat = 0; hat < hats; ++hat) state.hats[hat] = hatAngle(SDL_JoystickGetHat(joystick, hat));
}

int SDLCALL watchEvent(void* userData, SDL_Event* event) {
  static_cast<SdlInputSource*>(userData)->observe(event);
  return 0;
}
}  // namespace

SdlInputSource::SdlInputSource(NativeWindow& window) : m_window(window) {
  // Input answers nothing while the window is in the background; the joystick is
  // still read then so that its edges are right when the focus comes back.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  m_focused = m_window.hasInputFocus();
  m_mouseInside = m_window.hasMouseFocus();
  syncWithSdl();
  SDL_AddEventWatch(watchEvent, this);
}

SdlInputSource::~SdlInputSource() {
  SDL_DelEventWatch(watchEvent, this);
  closeJoystick();
  if (m_joystickSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInputSource::setScancode(int scancode, bool down) {
  if (scancode <= 0 || scancode >= kScancodeCount || m_scancodeDown[scancode] == down) return;
  m_scancodeDown[scancode] = down;
  if (down) m_scancodePressed[scancode] = true;
  const int virtualKey = virtualKeyFromScancode(scancode);
  if (virtualKey > 0 && virtualKey < 256) {
    m_virtualKeyDownCount[virtualKey] += down ? 1 : -1;
    if (down) m_virtualKeyPressed[virtualKey] = true;
  }
}

void SdlInputSource::setMouseButton(int button, bool down) {
  if (button < 1 || button > 32) return;
  const std::uint32_t mask = 1u << (button - 1);
  m_mouseButtons = down ? (m_mouseButtons | mask) : (m_mouseButtons & ~mask);
  if (down) m_mouseButtonsPressed |= mask;
}

// What was pressed since the last frame answers down in this one, even when it was
// released again before the frame: a quick click (a touchpad tap) is not lost.
void SdlInputSource::latchPresses() {
  std::copy(std::begin(m_scancodePressed), std::end(m_scancodePressed), std::begin(m_scancodeLatched));
  std::fill(std::begin(m_scancodePressed), std::end(m_scancodePressed), false);
  std::copy(std::begin(m_virtualKeyPressed), std::end(m_virtualKeyPressed), std::begin(m_virtualKeyLatched));
  std::fill(std::begin(m_virtualKeyPressed), std::end(m_virtualKeyPressed), false);
  m_mouseButtonsLatched = m_mouseButtonsPressed;
  m_mouseButtonsPressed = 0;
}

// Takes SDL's own view of keys, buttons and pointer (at start and when the focus
// returns, after which SDL reports every change as an event).
void SdlInputSource::syncWithSdl() {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (int scancode = 1; scancode < kScancodeCount; ++scancode)
    setScancode(scancode, keys != nullptr && scancode < count && keys[scancode] != 0);
  int x = 0, y = 0;
  m_mouseButtons = SDL_GetMouseState(&x, &y);
  if (m_mouseInside) m_cursor = TPoint<int>(x, y);
}

// Keyboard and pointer events come from the main thread's event pump (or a test's
// push); events queued from other threads (audio devices and the like) fall through.
void SdlInputSource::observe(const void* sdlEvent) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
  if (m_imeGuard.swallows(sdlEvent)) return;
  // A finger also arrives as a made-up mouse; the touch layer speaks for it.
  if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
      event.button.which == SDL_TOUCH_MOUSEID)
    return;
  if (event.type == SDL_MOUSEMOTION && event.motion.which == SDL_TOUCH_MOUSEID) return;
  switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      observeFinger(&event.tfinger, event.type);
      break;
    case SDL_TEXTINPUT:
      m_textEvents.push_back(TTextEvent{TTextEvent::COMMIT, event.text.text, 0});
      break;
    case SDL_TEXTEDITING:
      m_textEvents.push_back(TTextEvent{TTextEvent::COMPOSE, event.edit.text, event.edit.start});
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      setScancode(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      setMouseButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      if (event.button.windowID == m_window.windowId())
        m_cursor = TPoint<int>(event.button.x, event.button.y);
      break;
    case SDL_MOUSEMOTION:
      // Pointer moves without a focus window (a warp on some drivers) carry id 0.
      if (event.motion.windowID == m_window.windowId() || event.motion.windowID == 0)
        m_cursor = TPoint<int>(event.motion.x, event.motion.y);
      break;
    case SDL_WINDOWEVENT:
      observeWindowEvent(&event.window);
      break;
    default:
      break;
  }
}

void SdlInputSource::observeWindowEvent(const void* sdlWindowEvent) {
  const SDL_WindowEvent& window = *static_cast<const SDL_WindowEvent*>(sdlWindowEvent);
  const bool gained = window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
  const bool lost = window.event == SDL_WINDOWEVENT_FOCUS_LOST;
  if (window.windowID != 0 && window.windowID == m_companionId) {
    if (gained || lost) m_companionFocused = gained;
    return;
  }
  if (window.windowID != m_window.windowId()) return;
  if (gained) {
    m_focused = true;
    syncWithSdl();
  } else if (lost) {
    m_focused = false;
  } else if (window.event == SDL_WINDOWEVENT_ENTER) {
    m_mouseInside = true;
  } else if (window.event == SDL_WINDOWEVENT_LEAVE) {
    m_mouseInside = false;
  }
}

// Finger points are fractions of the window; contacts get small ids of their own.
void SdlInputSource::observeFinger(const void* sdlFingerEvent, int type) {
  const SDL_TouchFingerEvent& finger = *static_cast<const SDL_TouchFingerEvent*>(sdlFingerEvent);
  if (finger.windowID != 0 && finger.windowID != m_window.windowId()) return;
  const auto key = std::make_pair(std::int64_t(finger.touchId), std::int64_t(finger.fingerId));
  TTouchEvent event;
  event.client = TPoint<int>(static_cast<int>(finger.x * float(m_window.clientWidth())),
                             static_cast<int>(finger.y * float(m_window.clientHeight())));
  auto known = m_fingerIds.find(key);
  if (type == SDL_FINGERDOWN) {
    if (known == m_fingerIds.end()) known = m_fingerIds.emplace(key, m_nextFingerId++).first;
    event.kind = TTouchEvent::DOWN;
  } else {
    if (known == m_fingerIds.end()) return;  // a finger that never went down here
    event.kind = type == SDL_FINGERUP ? TTouchEvent::UP : TTouchEvent::MOVE;
  }
  event.id = known->second;
  if (type == SDL_FINGERUP) m_fingerIds.erase(known);
  m_touchEvents.push_back(event);
}

std::vector<TTouchEvent> SdlInputSource::takeTouchEvents() {
  std::vector<TTouchEvent> events;
  events.swap(m_touchEvents);
  return events;
}

std::vector<TTextEvent> SdlInputSource::takeTextEvents() {
  std::vector<TTextEvent> events;
  events.swap(m_textEvents);
  return events;
}

bool SdlInputSource::hasTouchDevice() {
  return SDL_GetNumTouchDevices() > 0;
}

// The rectangle is the caret's: the system's candidate window opens next to it.
void SdlInputSource::startTextInput(int x, int y, int width, int height) {
  SDL_Rect caret{x, y, width, height};
  SDL_SetTextInputRect(&caret);
  if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

void SdlInputSource::stopTextInput() {
  if (SDL_IsTextInputActive()) SDL_StopTextInput();
}

std::string SdlInputSource::clipboardText() {
  return NativeWindow::clipboardText();
}

void SdlInputSource::setCompanionWindow(const NativeWindow* window) {
  m_companionId = window != nullptr ? window->windowId() : 0;
  m_companionFocused = window != nullptr && window->hasInputFocus();
}

bool SdlInputSource::isKeyDown(int code) {
  if (code <= 0 || code >= 256) return false;
  if (const int button = sdlMouseButton(code))
    return ((m_mouseButtons | m_mouseButtonsLatched) & SDL_BUTTON(button)) != 0;
  // The left and right variants ask one side; the generic Shift, Ctrl and Alt codes
  // count either side through the table.
  if (code >= vk::LSHIFT && code <= vk::RMENU) {
    const int scancode = scancodeFromVirtualKey(code);
    return scancode > 0 && scancode < kScancodeCount &&
           (m_scancodeDown[scancode] || m_scancodeLatched[scancode]);
  }
  return m_virtualKeyDownCount[code] > 0 || m_virtualKeyLatched[code];
}

TPoint<int> SdlInputSource::cursorClientPosition() {
  if (m_mouseInside) return m_cursor;
  // Outside the window SDL sends no motion; ask for the desktop position instead.
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return TPoint<int>(x - m_window.x(), y - m_window.y());
}

bool SdlInputSource::isCursorInClient() {
  return m_mouseInside && m_cursor.x >= 0 && m_cursor.y >= 0 && m_cursor.x < m_window.clientWidth() &&
         m_cursor.y < m_window.clientHeight();
}

void SdlInputSource::showCursor(bool show) {
  m_window.showCursor(show);
}

// Moving the pointer to an absolute desktop position is not portable (Wayland forbids
// it); a warp inside the game window reaches every point a game can name, and the
// window system reports it as an ordinary pointer motion.
void SdlInputSource::warpMouse(TPoint<int> client) {
  m_window.warpMouse(client.x, client.y);
}

void SdlInputSource::beginFrame() {
  latchPresses();
  // The device scan costs start-up time and no joystick input can matter before the
  // first frame is on screen, so the subsystem starts with the second frame.
  if (m_framesBeforeJoystick > 0 && --m_framesBeforeJoystick == 0) {
    m_joystickSubsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (m_joystickSubsystem) openPreferredJoystick();
    return;
  }
  if (!m_joystickSubsystem) return;
  // Polls the devices (the main loop may not have pumped since the last frame) and
  // notices devices that came or went.
  SDL_JoystickUpdate();
  const bool lost = m_joystick != nullptr && !SDL_JoystickGetAttached(static_cast<SDL_Joystick*>(m_joystick));
  if (lost || SDL_NumJoysticks() != m_deviceCount) openPreferredJoystick();
}

void SdlInputSource::openPreferredJoystick() {
  m_deviceCount = SDL_NumJoysticks();
  int preferred = -1;
  for (int index = 0; index < m_deviceCount && preferred < 0; ++index)
    if (SDL_IsGameController(index)) preferred = index;
  if (preferred < 0 && m_deviceCount > 0) preferred = 0;
  if (preferred < 0) {
    closeJoystick();
    return;
  }
  const bool attached =
      m_joystick != nullptr && SDL_JoystickGetAttached(static_cast<SDL_Joystick*>(m_joystick));
  if (attached && SDL_JoystickGetDeviceInstanceID(preferred) == m_joystickInstance) return;
  closeJoystick();
  if (SDL_IsGameController(preferred)) {
    if (SDL_GameController* controller = SDL_GameControllerOpen(preferred)) {
      m_controller = controller;
      m_joystick = SDL_GameControllerGetJoystick(controller);
    }
  }
  if (m_joystick == nullptr) m_joystick = SDL_JoystickOpen(preferred);
  if (m_joystick != nullptr)
    m_joystickInstance = SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(m_joystick));
}

void SdlInputSource::closeJoystick() {
  if (m_controller != nullptr)
    SDL_GameControllerClose(static_cast<SDL_GameController*>(m_controller));
  else if (m_joystick != nullptr)
    SDL_JoystickClose(static_cast<SDL_Joystick*>(m_joystick));
  m_controller = m_joystick = nullptr;
  m_joystickInstance = -1;
}

bool SdlInputSource::hasJoystick() {
  return m_joystick != nullptr;
}

SdlInputSource::JoystickKind SdlInputSource::joystickKind() const {
  if (m_controller != nullptr) return JoystickKind::CONTROLLER;
  return m_joystick != nullptr ? JoystickKind::JOYSTICK : JoystickKind::NONE;
}

bool SdlInputSource::readJoystick(JoystickState& state) {
  auto* joystick = static_cast<SDL_Joystick*>(m_joystick);
  if (joystick == nullptr || !SDL_JoystickGetAttached(joystick)) return true;
  state = JoystickState();
  if (m_controller != nullptr)
    readController(static_cast<SDL_GameController*>(m_controller), state);
  else
    readJoystickDevice(joystick, state);
  return false;
}

}  // namespace velmora::platform
