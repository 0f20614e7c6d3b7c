// SdlInputSource: the device-backed input source over SDL2 for the game window:
// keyboard, mouse buttons and pointer, the window's focus, and the first joystick (game
// controller 0 when one is attached, else joystick 0, picked up when attached later;
// the joystick devices are looked at from the second frame on).
// Keyboard, buttons, focus and pointer mirror SDL's own device state: an event watch
// sees every event as SDL queues it, which is where SDL derives that state from, so
// the mirror answers the same as SDL's keyboard and mouse state and also follows
// events pushed by the program. A press released before the next frame is latched:
// down in that frame, up in the one after. Finger events become touches in client
// coordinates (the pointer events SDL makes up from them are left out), and the input
// method's commits and compositions are queued for the text entries; the keys with
// which the input method edits an open composition never reach the key mirror.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "input/ICursorControl.h"
#include "input/IInputSource.h"
#include "platform/ImeKeyGuard.h"

namespace velmora::platform {

class NativeWindow;

class SdlInputSource : public IInputSource, public ICursorControl {
 public:
  enum class JoystickKind { NONE, CONTROLLER, JOYSTICK };

  // The window must outlive the source.
  explicit SdlInputSource(NativeWindow& window);
  ~SdlInputSource() override;
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  void beginFrame() override;
  bool isForeground() override { return m_focused || m_companionFocused; }
  bool isKeyDown(int code) override;
  // SDL offers no query for the system's button swap; where the desktop swaps the
  // buttons (X11's pointer mapping), events arrive already swapped.
  bool areMouseButtonsSwapped() override { return false; }
  TPoint<int> cursorClientPosition() override;
  bool isCursorInClient() override;
  void moveCursor(TPoint<int> client) override { warpMouse(client); }
  std::vector<TTouchEvent> takeTouchEvents() override;
  std::vector<TTextEvent> takeTextEvents() override;
  bool hasTouchDevice() override;
  void startTextInput(int x, int y, int width, int height) override;
  void stopTextInput() override;
  std::string clipboardText() override;
  bool hasJoystick() override;
  bool readJoystick(JoystickState& state) override;

  void showCursor(bool show) override;
  void warpMouse(TPoint<int> client) override;

  JoystickKind joystickKind() const;
  // A second window (the engine's dialog) whose focus also counts as the foreground;
  // nullptr for none. It must outlive the source or be reset first.
  void setCompanionWindow(const NativeWindow* window);
  // Takes one SDL event (an SDL_Event*); the event watch calls it for every event.
  void observe(const void* sdlEvent);

 private:
  static constexpr int kScancodeCount = 512;

  void setScancode(int scancode, bool down);
  void setMouseButton(int button, bool down);
  void latchPresses();
  void syncWithSdl();
  void observeWindowEvent(const void* sdlWindowEvent);
  void observeFinger(const void* sdlFingerEvent, int type);
  void openPreferredJoystick();
  void closeJoystick();

  NativeWindow& m_window;
  bool m_scancodeDown[kScancodeCount] = {};
  int m_virtualKeyDownCount[256] = {};  // pressed scancodes per virtual key
  std::uint32_t m_mouseButtons = 0;     // bit n-1 for SDL button n
  // Presses since the last frame began, and those of the frame being sampled: a key or
  // button pressed and released between two frames still answers down for one frame.
  bool m_scancodePressed[kScancodeCount] = {};
  bool m_scancodeLatched[kScancodeCount] = {};
  bool m_virtualKeyPressed[256] = {};
  bool m_virtualKeyLatched[256] = {};
  std::uint32_t m_mouseButtonsPressed = 0;
  std::uint32_t m_mouseButtonsLatched = 0;
  bool m_focused = false;
  std::uint32_t m_companionId = 0;
  bool m_companionFocused = false;
  bool m_mouseInside = false;
  TPoint<int> m_cursor;
  ImeKeyGuard m_imeGuard;
  std::vector<TTouchEvent> m_touchEvents;
  std::vector<TTextEvent> m_textEvents;
  // SDL's (device, finger) ids to small contact ids, for as long as the finger is down.
  std::map<std::pair<std::int64_t, std::int64_t>, int> m_fingerIds;
  int m_nextFingerId = 1;

  int m_framesBeforeJoystick = 2;  // frames until the joystick subsystem starts
  bool m_joystickSubsystem = false;
  void* m_controller = nullptr;  // SDL_GameController
  void* m_joystick = nullptr;    // SDL_Joystick (the controller's own when m_controller is set)
  int m_joystickInstance = -1;
  int m_deviceCount = -1;
};

}  // namespace velmora::platform
