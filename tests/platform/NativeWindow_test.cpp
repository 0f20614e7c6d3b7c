// The window adapter under SDL's off-screen driver: creation, presenting, and events
// pushed into the queue come back in virtual-key terms.
#include "platform/NativeWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/SdlKeyMap.h"
#include "platform/VirtualKeys.h"

namespace velmora::platform {
namespace {

class NativeWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_FALSE(NativeWindow::initializeVideo(true)) << NativeWindow::lastError(); }
};

TEST_F(NativeWindowTest, CreatesPresentsAndTranslatesEvents) {
  NativeWindow window;
  ASSERT_FALSE(window.create("test", NativeWindow::kCentered, NativeWindow::kCentered, 320, 240, {}));
  EXPECT_EQ(window.clientWidth(), 320);
  std::vector<std::uint8_t> frame(320 * 240 * 4, 0x80);
  EXPECT_FALSE(window.present(frame.data(), 320, 240, 320 * 4, 0, 0, 320, 240));

  WindowEvent drained;
  while (window.pollEvent(drained)) {
  }
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  key.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&key);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  SDL_PushEvent(&wheel);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  button.button.x = 10;
  button.button.y = 20;
  SDL_PushEvent(&button);

  WindowEvent event;
  ASSERT_TRUE(window.pollEvent(event));
  EXPECT_EQ(event.type, WindowEvent::KEY_DOWN);
  EXPECT_EQ(event.virtualKey, vk::RETURN);
  EXPECT_TRUE(event.alt);
  ASSERT_TRUE(window.pollEvent(event));
  EXPECT_EQ(event.type, WindowEvent::MOUSE_WHEEL);
  EXPECT_EQ(event.wheel, -1);
  ASSERT_TRUE(window.pollEvent(event));
  EXPECT_EQ(event.type, WindowEvent::MOUSE_DOWN);
  EXPECT_EQ(event.virtualKey, vk::RBUTTON);
  EXPECT_EQ(event.y, 20);
}

TEST(SdlKeyMapTest, MapsBothWays) {
  struct Case { int scancode; int virtualKey; };
  const Case cases[] = {{SDL_SCANCODE_A, 'A'},         {SDL_SCANCODE_Z, 'Z'},         {SDL_SCANCODE_0, '0'},
                        {SDL_SCANCODE_9, '9'},         {SDL_SCANCODE_F5, vk::F5},     {SDL_SCANCODE_ESCAPE, 27},
                        {SDL_SCANCODE_SPACE, 32},      {SDL_SCANCODE_UP, 38},         {SDL_SCANCODE_DOWN, 40},
                        {SDL_SCANCODE_LCTRL, 17},      {SDL_SCANCODE_RSHIFT, 16},     {SDL_SCANCODE_KP_5, 0x65}};
  for (const auto& c : cases) EXPECT_EQ(virtualKeyFromScancode(c.scancode), c.virtualKey) << c.scancode;
  EXPECT_EQ(scancodeFromVirtualKey('A'), SDL_SCANCODE_A);
  EXPECT_EQ(scancodeFromVirtualKey(vk::RETURN), SDL_SCANCODE_RETURN);
  EXPECT_EQ(virtualKeyFromScancode(0), 0);
  EXPECT_EQ(virtualKeyFromScancode(100000), 0);
}

}  // namespace
}  // namespace velmora::platform
