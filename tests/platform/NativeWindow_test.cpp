// The window adapter under SDL's off-screen driver: creation, presenting, and events
// pushed into the queue come back in virtual-key terms.
#include "platform/NativeWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/SdlKeyMap.h"
#include "platform/VirtualKeys.h"

namespace velmora::platform {
namespace {

class NativeWindowTest : public ::testing::Test {
 protected:
  // initializeVideo, create and present report success as false, so a true result here is a
  // failure whose text lastError supplies; one setup serves every test in the suite.
  static void SetUpTestSuite() { ASSERT_FALSE(NativeWindow::initializeVideo(true)) << NativeWindow::lastError(); }
};

TEST_F(NativeWindowTest, CreatesPresentsAndTranslatesEvents) {
  NativeWindow window;
  // An empty options argument and kCentered for both coordinates; the client width must then equal
  // the requested 320.
  ASSERT_FALSE(window.create("test", NativeWindow::kCentered, NativeWindow::kCentered, 320, 240, {}));
  EXPECT_EQ(window.clientWidth(), 320);
  std::vector<std::uint8_t> frame(320 * 240 * 4, 0x80);
  // A 320x240 frame with pitch 320 * 4 drawn 1:1 over the whole window.
  EXPECT_FALSE(window.present(frame.data(), 320, 240, 320 * 4, 0, 0, 320, 240));

  WindowEvent drained;
  // Whatever events creating the window queued are drained first, so the three pushed below are
  // exactly the next three pollEvent returns.
  while (window.pollEvent(drained)) {
  }
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  // Left Alt held with Return must come back as the alt flag on the translated key event.
  key.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&key);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // A wheel step of -1 must arrive with its sign kept.
  wheel.wheel.y = -1;
  SDL_PushEvent(&wheel);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  button.button.x = 10;
  button.button.y = 20;
  // The right button maps to the virtual key RBUTTON, and its position is passed through
  // unchanged.
  SDL_PushEvent(&button);

  WindowEvent event;
  // The events must come back in the order they were pushed: key, wheel, button.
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

// The frame lands in the window's own frame buffer: 1:1 where it covers the window,
// scaled into a smaller destination with black around it.
TEST_F(NativeWindowTest, PresentsIntoTheWindowFrameBuffer) {
  NativeWindow window;
  ASSERT_FALSE(window.create("test", NativeWindow::kCentered, NativeWindow::kCentered, 64, 48, {}));
  // 32x24 is half the 64x48 window in each direction.
  std::vector<std::uint8_t> frame(32 * 24 * 4);
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    frame[i] = 0x30;      // blue
    frame[i + 1] = 0x20;  // green
    frame[i + 2] = 0x10;  // red
    frame[i + 3] = 0x00;  // alpha: a frame buffer's alpha is never blended
  }
  // Reads the window's surface directly: the offset y * pitch + x * 4 assumes 4 bytes per pixel,
  // SDL_GetRGB decodes by the surface's format, and the result is packed as 0xRRGGBB; 0xDEADBEEF
  // signals a missing surface and matches no expectation.
  auto pixelAt = [&window](int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(window.windowId()));
    if (surface == nullptr) return std::uint32_t(0xDEADBEEF);
    Uint8 r = 0, g = 0, b = 0;
    Uint32 value = 0;
    std::memcpy(&value, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
  };
  std::vector<std::uint8_t> full(64 * 48 * 4, 0xFF);
  // Painting the whole window white first shows that the black checked later was drawn by the
  // scaled present, not left over.
  ASSERT_FALSE(window.present(full.data(), 64, 48, 64 * 4, 0, 0, 64, 48));
  EXPECT_EQ(pixelAt(5, 5), 0xFFFFFFu);
  // The 32x24 frame goes into the 16x12 destination at (16,12), covering x 16..31 and y 12..23;
  // the stored bytes 0x30, 0x20, 0x10 (blue, green, red) read back as 0x102030, and (5,5) and
  // (40,30) lie outside, in the black border.
  ASSERT_FALSE(window.present(frame.data(), 32, 24, 32 * 4, 16, 12, 16, 12));
  EXPECT_EQ(pixelAt(20, 15), 0x102030u);
  EXPECT_EQ(pixelAt(31, 23), 0x102030u);
  EXPECT_EQ(pixelAt(5, 5), 0x000000u);
  EXPECT_EQ(pixelAt(40, 30), 0x000000u);
  // No pixels to present makes present report failure.
  EXPECT_TRUE(window.present(nullptr, 32, 24, 32 * 4, 0, 0, 32, 24));
}

TEST(SdlKeyMapTest, MapsBothWays) {
  struct Case { int scancode; int virtualKey; };
  const Case cases[] = {{SDL_SCANCODE_A, 'A'},         {SDL_SCANCODE_Z, 'Z'},         {SDL_SCANCODE_0, '0'},
                        {SDL_SCANCODE_9, '9'},         {SDL_SCANCODE_F5, vk::F5},     {SDL_SCANCODE_ESCAPE, 27},
                        {SDL_SCANCODE_SPACE, 32},      {SDL_SCANCODE_UP, 38},         {SDL_SCANCODE_DOWN, 40},
                        {SDL_SCANCODE_LCTRL, 17},      {SDL_SCANCODE_RSHIFT, 16},     {SDL_SCANCODE_KP_5, 0x65}};
  // Letters and digits map to their own character codes; scancode 0 and the out-of-range 100000
  // map to 0.
  for (const auto& c : cases) EXPECT_EQ(virtualKeyFromScancode(c.scancode), c.virtualKey) << c.scancode;
  EXPECT_EQ(scancodeFromVirtualKey('A'), SDL_SCANCODE_A);
  EXPECT_EQ(scancodeFromVirtualKey(vk::RETURN), SDL_SCANCODE_RETURN);
  EXPECT_EQ(virtualKeyFromScancode(0), 0);
  EXPECT_EQ(virtualKeyFromScancode(100000), 0);
}

}  // namespace
}  // namespace velmora::platform
