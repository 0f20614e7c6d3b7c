// The SDL input source under the dummy video driver: SDL events pushed into the queue
// drive keys, buttons, focus and pointer, and virtual joysticks stand in for pads;
// the engine's input table and key roles are checked frame by frame on top of it.
#include "input/sdl/SdlInputSource.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "input/CMouseCursor.h"
#include "input/CVelmoraInput.h"
#include "input/CVelmoraKeyConfig.h"
#include "platform/NativeWindow.h"

namespace velmora::platform {
namespace {

class SdlInputSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(NativeWindow::initializeVideo(true)) << NativeWindow::lastError();
  }

  void SetUp() override {
    ASSERT_FALSE(m_window.create("input", 0, 0, 640, 480, {}));
    m_source = std::make_shared<SdlInputSource>(m_window);
    m_input = std::make_unique<CVelmoraInput>(m_source);
    m_keys = std::make_unique<CVelmoraKeyConfig>(m_input.get());
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_ENTER);
    motion(100, 50);
  }

  void windowEvent(Uint8 which) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = which;
    event.window.windowID = m_window.windowId();
    SDL_PushEvent(&event);
  }
  void key(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.windowID = m_window.windowId();
    SDL_PushEvent(&event);
  }
  void button(Uint8 which, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.button = which;
    event.button.windowID = m_window.windowId();
    event.button.x = 100;
    event.button.y = 50;
    SDL_PushEvent(&event);
  }
  void motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = m_window.windowId();
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
  }
  void frame(int milliseconds = 16) {
    SDL_PumpEvents();
    m_now += milliseconds;
    m_input->update(m_now);
  }
  // push, down, down edge, up edge, decide
  std::string answers(int code) {
    std::string text;
    for (bool answer : {m_input->isPush(code), m_input->isDown(code), m_input->isDownEdge(code),
                        m_input->isUpEdge(code), m_input->isDecide(code)})
      text += answer ? '1' : '0';
    return text;
  }

  NativeWindow m_window;
  std::shared_ptr<SdlInputSource> m_source;
  std::unique_ptr<CVelmoraInput> m_input;
  std::unique_ptr<CVelmoraKeyConfig> m_keys;
  int m_now = 1000;
};

TEST_F(SdlInputSourceTest, KeysAndRolesFrameByFrame) {
  key(SDL_SCANCODE_RETURN, true);
  frame();
  EXPECT_EQ(answers(vk::RETURN), "11101");
  EXPECT_TRUE(m_keys->isRoleDecided(CVelmoraKeyConfig::ROLE_ADVANCE));
  frame();
  EXPECT_EQ(answers(vk::RETURN), "01000");
  EXPECT_FALSE(m_keys->isRoleDecided(CVelmoraKeyConfig::ROLE_ADVANCE));
  // The keypad's Enter is Enter too: the code stays down while either is held.
  key(SDL_SCANCODE_KP_ENTER, true);
  key(SDL_SCANCODE_RETURN, false);
  frame();
  EXPECT_EQ(answers(vk::RETURN), "01000");
  key(SDL_SCANCODE_KP_ENTER, false);
  frame();
  EXPECT_EQ(answers(vk::RETURN), "00010");
  // Alt+Enter switches the window mode and does not advance.
  key(SDL_SCANCODE_LALT, true);
  frame();
  key(SDL_SCANCODE_RETURN, true);
  frame();
  EXPECT_TRUE(m_input->isDecide(vk::RETURN));
  EXPECT_FALSE(m_keys->isRoleDecided(CVelmoraKeyConfig::ROLE_ADVANCE));
  key(SDL_SCANCODE_LALT, false);
  key(SDL_SCANCODE_RETURN, false);
  key(SDL_SCANCODE_A, true);
  frame();
  EXPECT_TRUE(m_keys->isRoleDecided(CVelmoraKeyConfig::ROLE_START_AUTO));
  EXPECT_EQ(answers(vk::KEY_A), "11101");
  // Held past the repeat delay, the key repeats.
  frame(600);
  EXPECT_EQ(answers(vk::KEY_A), "11000");
}

TEST_F(SdlInputSourceTest, GenericModifiersAnswerForEitherSide) {
  struct Case {
    SDL_Scancode scancode;
    int generic, side, otherSide;
  };
  const Case cases[] = {
      {SDL_SCANCODE_LSHIFT, vk::SHIFT, vk::LSHIFT, vk::RSHIFT},
      {SDL_SCANCODE_RSHIFT, vk::SHIFT, vk::RSHIFT, vk::LSHIFT},
      {SDL_SCANCODE_LCTRL, vk::CONTROL, vk::LCONTROL, vk::RCONTROL},
      {SDL_SCANCODE_RCTRL, vk::CONTROL, vk::RCONTROL, vk::LCONTROL},
      {SDL_SCANCODE_LALT, vk::MENU, vk::LMENU, vk::RMENU},
      {SDL_SCANCODE_RALT, vk::MENU, vk::RMENU, vk::LMENU},
  };
  for (const Case& c : cases) {
    key(c.scancode, true);
    frame();
    EXPECT_EQ(answers(c.generic), "11101") << c.generic;
    EXPECT_EQ(answers(c.side), "11101") << c.side;
    EXPECT_EQ(answers(c.otherSide), "00000") << c.otherSide;
    key(c.scancode, false);
    frame();
    EXPECT_EQ(answers(c.generic), "00010") << c.generic;
  }
  // Both sides held, one released: the generic code stays down.
  key(SDL_SCANCODE_LSHIFT, true);
  key(SDL_SCANCODE_RSHIFT, true);
  key(SDL_SCANCODE_LSHIFT, false);
  frame();
  EXPECT_TRUE(m_input->isDown(vk::SHIFT));
  EXPECT_TRUE(m_input->isDown(vk::LSHIFT));  // its tap counts for this one frame
  frame();
  EXPECT_TRUE(m_input->isDown(vk::SHIFT));
  EXPECT_FALSE(m_input->isDown(vk::LSHIFT));
}

TEST_F(SdlInputSourceTest, MouseButtonsPointerAndFocus) {
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_RIGHT, true);
  button(SDL_BUTTON_MIDDLE, true);
  motion(320, 200);
  frame();
  EXPECT_EQ(answers(vk::LBUTTON), "11101");
  EXPECT_EQ(answers(vk::RBUTTON), "11101");
  EXPECT_EQ(answers(vk::MBUTTON), "11101");
  EXPECT_TRUE(m_keys->isRoleDecided(CVelmoraKeyConfig::ROLE_ENTER_RCLICK));
  EXPECT_TRUE(m_input->isCursorInClient());
  EXPECT_EQ(m_input->getMousePointClient(), TPoint<int>(320, 200));
  // The pointer stays where it was sampled for the rest of the frame.
  motion(330, 210);
  EXPECT_EQ(m_input->getMousePointClient(), TPoint<int>(320, 200));
  // Outside the client area the buttons answer false though still held.
  windowEvent(SDL_WINDOWEVENT_LEAVE);
  frame();
  EXPECT_FALSE(m_input->isCursorInClient());
  EXPECT_EQ(answers(vk::LBUTTON), "00000");
  EXPECT_TRUE(m_input->isDown(vk::MBUTTON));
  windowEvent(SDL_WINDOWEVENT_ENTER);
  motion(700, 10);  // dragged past the right edge
  frame();
  EXPECT_FALSE(m_input->isCursorInClient());
  motion(639, 479);
  button(SDL_BUTTON_LEFT, false);
  frame();
  EXPECT_TRUE(m_input->isCursorInClient());
  EXPECT_EQ(answers(vk::LBUTTON), "00010");
  // In the background every question is false and the pointer is -1, -1.
  key(SDL_SCANCODE_SPACE, true);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  EXPECT_FALSE(m_source->isForeground());
  EXPECT_EQ(answers(vk::SPACE), "00000");
  EXPECT_EQ(answers(vk::RBUTTON), "00000");
  EXPECT_EQ(m_input->getMousePointClient(), TPoint<int>(-1, -1));
  EXPECT_EQ(m_input->getMousePoint().x, -1.0f);
  // The companion window (the engine's dialog) having the focus counts as the foreground.
  NativeWindow dialog;
  ASSERT_FALSE(dialog.create("dialog", 0, 0, 200, 100, {}));
  m_source->setCompanionWindow(&dialog);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  focus.window.windowID = dialog.windowId();
  SDL_PushEvent(&focus);
  frame();
  EXPECT_TRUE(m_source->isForeground());
  EXPECT_TRUE(m_input->isDown(vk::SPACE));
  m_source->setCompanionWindow(nullptr);
}

// A press and its release between two frames (a touchpad tap, a quick click) count as
// down in the next frame and up in the one after, for buttons and keys alike.
TEST_F(SdlInputSourceTest, APressReleasedWithinOneFrameIsSeenForOneFrame) {
  motion(100, 100);
  frame();
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_LEFT, false);
  key(SDL_SCANCODE_RETURN, true);
  key(SDL_SCANCODE_RETURN, false);
  key(SDL_SCANCODE_RSHIFT, true);
  key(SDL_SCANCODE_RSHIFT, false);
  frame();
  EXPECT_EQ(answers(vk::LBUTTON), "11101");
  EXPECT_EQ(answers(vk::RETURN), "11101");
  EXPECT_TRUE(m_input->isDown(vk::RSHIFT));
  EXPECT_TRUE(m_input->isDown(vk::SHIFT));
  EXPECT_FALSE(m_input->isDown(vk::LSHIFT));
  frame();
  EXPECT_EQ(answers(vk::LBUTTON), "00010");
  EXPECT_EQ(answers(vk::RETURN), "00010");
  EXPECT_FALSE(m_input->isDown(vk::RSHIFT));
  // A button still held after the frame stays down as before.
  button(SDL_BUTTON_LEFT, true);
  frame();
  frame();
  EXPECT_EQ(answers(vk::LBUTTON), "01000");
}

TEST_F(SdlInputSourceTest, WheelEventsReachTheWheelCodesOneNotchEach) {
  WindowEvent drained;
  while (m_window.pollEvent(drained)) {
  }
  for (int notches : {1, 2, -1}) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = m_window.windowId();
    event.wheel.y = notches;
    SDL_PushEvent(&event);
  }
  WindowEvent event;
  while (m_window.pollEvent(event)) applyWindowInputEvent(event, *m_input, nullptr, m_now);
  frame();
  EXPECT_TRUE(m_input->isDown(vk::WHEEL_AWAY));
  EXPECT_FALSE(m_input->isDown(vk::WHEEL_AWAY));
  EXPECT_TRUE(m_keys->isRoleDecided(CVelmoraKeyConfig::ROLE_ADVANCE));  // 137 advances
  EXPECT_FALSE(m_input->isDown(vk::WHEEL_TOWARDS));
}

TEST_F(SdlInputSourceTest, CursorWarpAndVisibilityThroughTheWindow) {
  m_input->setScreenLayout(1280, 0.0f, 60.0f, 640.0f);
  CMouseCursor cursor(m_source);
  cursor.moveTo(*m_input, 640.0f, 360.0f);
  SDL_PumpEvents();
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  frame();
  EXPECT_EQ(m_input->getMousePointClient(), TPoint<int>(320, 240));
  EXPECT_NEAR(m_input->getMousePoint().y, 360.0f, 0.01f);
  cursor.setHidden(true);
  EXPECT_FALSE(m_window.isCursorShown());
  cursor.setHidden(false);
  EXPECT_TRUE(m_window.isCursorShown());
}

class VirtualJoystick {
 public:
  VirtualJoystick(SDL_JoystickType type, int axes, int buttons, int hats) {
    m_index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
    if (m_index >= 0) m_joystick = SDL_JoystickOpen(m_index);
  }
  ~VirtualJoystick() { detach(); }
  bool ok() const { return m_joystick != nullptr; }
  void detach() {
    if (m_joystick == nullptr) return;
    const SDL_JoystickID instance = SDL_JoystickInstanceID(m_joystick);
    SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
      if (SDL_JoystickGetDeviceInstanceID(index) == instance) SDL_JoystickDetachVirtual(index);
  }
  void button(int which, bool down) { SDL_JoystickSetVirtualButton(m_joystick, which, down ? 1 : 0); }
  void axis(int which, int value) {
    SDL_JoystickSetVirtualAxis(m_joystick, which, static_cast<Sint16>(value));
  }
  void hat(int which, Uint8 value) { SDL_JoystickSetVirtualHat(m_joystick, which, value); }

 private:
  int m_index = -1;
  SDL_Joystick* m_joystick = nullptr;
};

TEST_F(SdlInputSourceTest, ControllerAttachedLaterIsPickedUpAndMapped) {
  // The joystick devices are not scanned before the first frame is out.
  frame();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  frame();
  EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  ASSERT_EQ(m_source->joystickKind(), SdlInputSource::JoystickKind::NONE);
  VirtualJoystick pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  frame();
  ASSERT_EQ(m_source->joystickKind(), SdlInputSource::JoystickKind::CONTROLLER);
  struct Case {
    const char* name;
    int button;       // -1: none
    int axis, value;  // axis -1: none
    int code;         // the one code expected down, -1: none
  };
  const Case cases[] = {
      {"A", SDL_CONTROLLER_BUTTON_A, -1, 0, 256},
      {"start", SDL_CONTROLLER_BUTTON_START, -1, 0, 262},
      {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, 288},
      {"stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, -20000, 289},
      {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, 290},
      {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, 291},
      {"left trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 293},
      {"right stick left", -1, SDL_CONTROLLER_AXIS_RIGHTX, -32768, 294},
      {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 299},
      {"stick half way: inside the dead zone and threshold", -1, SDL_CONTROLLER_AXIS_LEFTX, 16000, -1},
  };
  for (const Case& c : cases) {
    if (c.button >= 0) pad.button(c.button, true);
    if (c.axis >= 0) pad.axis(c.axis, c.value);
    frame();
    for (int code = KEY_JOYSTICK_BUTTON; code < KEY_CODE_COUNT; ++code)
      EXPECT_EQ(m_input->isDownEdge(code), code == c.code) << c.name << " code " << code;
    if (c.button >= 0) pad.button(c.button, false);
    if (c.axis >= 0) pad.axis(c.axis, 0);
    frame();
  }
  // The d-pad is both its buttons and hat 0.
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  frame();
  EXPECT_TRUE(m_input->isDownEdge(256 + SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  EXPECT_TRUE(m_input->isDownEdge(KEY_JOYSTICK_HAT));
  // Unplugged while held: the controls go up rather than staying held.
  pad.detach();
  frame();
  EXPECT_EQ(m_source->joystickKind(), SdlInputSource::JoystickKind::NONE);
  EXPECT_TRUE(m_input->isUpEdge(KEY_JOYSTICK_HAT));
  frame();
  EXPECT_EQ(answers(KEY_JOYSTICK_HAT), "00000");
}

TEST_F(SdlInputSourceTest, PlainJoystickControlsAndThePreferenceForAController) {
  frame();  // the joystick subsystem starts with the second frame
  frame();
  VirtualJoystick stick(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 32, 4);
  ASSERT_TRUE(stick.ok()) << SDL_GetError();
  frame();
  ASSERT_EQ(m_source->joystickKind(), SdlInputSource::JoystickKind::JOYSTICK);
  stick.button(31, true);
  stick.hat(1, SDL_HAT_RIGHTDOWN);
  stick.hat(3, SDL_HAT_LEFT);
  stick.axis(6, -32768);  // slider 0
  stick.axis(7, 32767);   // slider 1
  stick.axis(2, 32767);   // Z
  frame();
  std::string down;
  for (int code = KEY_JOYSTICK_BUTTON; code < KEY_CODE_COUNT; ++code)
    if (m_input->isDown(code)) down += std::to_string(code) + " ";
  // 287 button 31; 293 Z+; 300 slider 0-; 303 slider 1+; 311 hat 1 down (a diagonal
  // counts for the direction whose quarter holds it); 316 hat 3 left.
  EXPECT_EQ(down, "287 293 300 303 311 316 ");
  // A game controller attached later wins over the plain joystick.
  VirtualJoystick pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  frame();
  EXPECT_EQ(m_source->joystickKind(), SdlInputSource::JoystickKind::CONTROLLER);
  frame();
  EXPECT_FALSE(m_input->isDown(287));
  pad.detach();
  frame();
  EXPECT_EQ(m_source->joystickKind(), SdlInputSource::JoystickKind::JOYSTICK);
}

void pushText(Uint32 type, const char* text, int start = 0) {
  SDL_Event event{};
  event.type = type;
  char* target = type == SDL_TEXTEDITING ? event.edit.text : event.text.text;
  std::snprintf(target, SDL_TEXTEDITINGEVENT_TEXT_SIZE, "%s", text);
  if (type == SDL_TEXTEDITING) event.edit.start = start;
  SDL_PushEvent(&event);
}

// Enter, Escape and Backspace typed into an open composition belong to the input
// method: neither the key table nor the window's event loop sees them, while the same
// keys reach both once the composition is closed.
TEST_F(SdlInputSourceTest, CompositionKeysNeverReachTheGame) {
  m_source->startTextInput(10, 20, 1, 16);
  WindowEvent drained;
  while (m_window.pollEvent(drained)) {
  }
  pushText(SDL_TEXTEDITING, "にほ", 2);
  for (SDL_Scancode code : {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN}) {
    key(code, true);
    frame();
    key(code, false);
    frame();
  }
  EXPECT_EQ(answers(vk::RETURN), "00000");
  EXPECT_FALSE(m_keys->isRoleDecided(CVelmoraKeyConfig::ROLE_ADVANCE));
  pushText(SDL_TEXTINPUT, "日本");
  key(SDL_SCANCODE_RETURN, true);
  frame();
  EXPECT_EQ(answers(vk::RETURN), "11101");
  key(SDL_SCANCODE_RETURN, false);
  frame();

  std::vector<std::string> seen;
  for (WindowEvent event; m_window.pollEvent(event);) {
    if (event.type == WindowEvent::KEY_DOWN) seen.push_back("key " + std::to_string(event.virtualKey));
    if (event.type == WindowEvent::TEXT_EDITING)
      seen.push_back("edit " + event.text + " " + std::to_string(event.x));
    if (event.type == WindowEvent::TEXT_INPUT) seen.push_back("text " + event.text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"edit にほ 2", "text 日本", "key 13"}));
  const std::vector<TTextEvent> text = m_source->takeTextEvents();
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0].kind, TTextEvent::COMPOSE);
  EXPECT_EQ(text[0].caret, 2);
  EXPECT_EQ(text[1].text, "日本");
  m_source->stopTextInput();
}

// Fingers arrive as fractions of the window and leave with small ids; the pointer
// events SDL makes up from them, and fingers that never went down, are dropped.
TEST_F(SdlInputSourceTest, FingersBecomeTouchesInClientCoordinates) {
  auto finger = [this](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 7;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.windowID = m_window.windowId();
    SDL_PushEvent(&event);
  };
  m_source->takeTouchEvents();
  finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);
  finger(SDL_FINGERDOWN, 1234567890123LL, 0.5f, 0.25f);
  SDL_Event fake{};
  fake.type = SDL_MOUSEBUTTONDOWN;
  fake.button.which = SDL_TOUCH_MOUSEID;
  fake.button.button = SDL_BUTTON_LEFT;
  fake.button.windowID = m_window.windowId();
  SDL_PushEvent(&fake);
  finger(SDL_FINGERUP, 1234567890123LL, 0.5f, 0.25f);
  frame();
  EXPECT_EQ(answers(vk::LBUTTON), "00000");
  const std::vector<TTouchEvent> touches = m_source->takeTouchEvents();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].kind, TTouchEvent::DOWN);
  EXPECT_EQ(touches[0].client, TPoint<int>(320, 120));
  EXPECT_EQ(touches[1].kind, TTouchEvent::UP);
  EXPECT_EQ(touches[1].id, touches[0].id);
}

}  // namespace
}  // namespace velmora::platform
