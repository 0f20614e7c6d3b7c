// SDL2 implementation of the window-system adapter.
#include "platform/NativeWindow.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/SdlKeyMap.h"
#include "platform/VirtualKeys.h"
#include "platform/X11Guard.h"

namespace velmora::platform {

namespace {
const char* const kWindowClass = "Velmora";
bool g_videoStarted = false;
bool g_headless = false;

SDL_Window* asWindow(void* window) {
  return static_cast<SDL_Window*>(window);
}

int virtualButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return vk::LBUTTON;
    case SDL_BUTTON_RIGHT:
      return vk::RBUTTON;
    case SDL_BUTTON_MIDDLE:
      return vk::MBUTTON;
    case SDL_BUTTON_X1:
      return vk::XBUTTON1;
    case SDL_BUTTON_X2:
      return vk::XBUTTON2;
    default:
      return 0;
  }
}

bool translateWindowEvent(const SDL_WindowEvent& window, WindowEvent& out) {
  switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.type = WindowEvent::CLOSE;
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      out.type = WindowEvent::MINIMIZED;
      return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
      out.type = WindowEvent::MAXIMIZED;
      return true;
    case SDL_WINDOWEVENT_RESTORED:
      out.type = WindowEvent::RESTORED;
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.type = WindowEvent::RESIZED;
      out.width = window.data1;
      out.height = window.data2;
      return true;
    case SDL_WINDOWEVENT_MOVED:
      out.type = WindowEvent::MOVED;
      return true;
    case SDL_WINDOWEVENT_EXPOSED:
      out.type = WindowEvent::EXPOSED;
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out.type = WindowEvent::FOCUS_GAINED;
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.type = WindowEvent::FOCUS_LOST;
      return true;
    default:
      return false;
  }
}

bool translate(const SDL_Event& event, WindowEvent& out) {
  out = WindowEvent();
  switch (event.type) {
    case SDL_QUIT:
      out.type = WindowEvent::QUIT;
      return true;
    case SDL_WINDOWEVENT:
      return translateWindowEvent(event.window, out);
    case SDL_DISPLAYEVENT:
      out.type = WindowEvent::DISPLAY_CHANGED;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = event.type == SDL_KEYDOWN ? WindowEvent::KEY_DOWN : WindowEvent::KEY_UP;
      out.virtualKey = virtualKeyFromScancode(event.key.keysym.scancode);
      out.alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      out.repeat = event.key.repeat != 0;
      return out.virtualKey != 0;
    case SDL_MOUSEMOTION:
      out.type = WindowEvent::MOUSE_MOVE;
      out.x = event.motion.x;
      out.y = event.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = event.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::MOUSE_DOWN : WindowEvent::MOUSE_UP;
      out.virtualKey = virtualButton(event.button.button);
      out.x = event.button.x;
      out.y = event.button.y;
      return out.virtualKey != 0;
    case SDL_MOUSEWHEEL: {
      const int delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (delta == 0) return false;
      out.type = WindowEvent::MOUSE_WHEEL;
      out.wheel = delta;
      return true;
    }
    case SDL_TEXTINPUT:
      out.type = WindowEvent::TEXT_INPUT;
      out.text = event.text.text;
      return true;
    case SDL_TEXTEDITING:
      out.type = WindowEvent::TEXT_EDITING;
      out.text = event.edit.text;
      out.x = event.edit.start;
      return true;
    default:
      return false;
  }
}

int SDLCALL liveResizeWatch(void* userData, SDL_Event* event) {
  if (event->type == SDL_WINDOWEVENT &&
      (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event->window.event == SDL_WINDOWEVENT_MOVED)) {
    auto* callback = static_cast<std::function<void()>*>(userData);
    if (*callback) (*callback)();
  }
  return 0;
}
}  // namespace

namespace {
// Without a display SDL falls back to its offscreen driver, whose windows nobody sees:
// a game window there would run unseen. A driver the user chose explicitly stands.
bool hasRealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  return chosen != nullptr && *chosen != '\0';
}
}  // namespace

bool NativeWindow::initializeVideo(bool headless) {
  if (g_videoStarted) return false;
  g_headless = headless;
  if (headless) {
    // The dummy driver keeps windows and a software renderer in memory and loads no
    // graphics driver, so nothing outside the process is touched.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window class (X11 WM_CLASS, Wayland app id) that desktops group and match the
  // game's windows by; SDL reads it from the environment, where a user setting wins.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  // Frames are drawn in memory and copied into the window's own frame buffer. Backing
  // that buffer with a GPU texture would load the whole OpenGL stack (a software
  // rasteriser where there is no GPU) before the first frame, for a plain copy.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The engine draws the composition itself, in its own entry, where the game shows it.
  SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return true;
  // SDL switches text input on at start; a game's keys must not open compositions until
  // a text entry asks for the input method.
  SDL_StopTextInput();
  if (!headless && !hasRealDisplay()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY names a display that can be opened");
    return true;
  }
  g_videoStarted = true;
  return false;
}

void NativeWindow::shutdownVideo() {
  if (!g_videoStarted || x11WindowLost()) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_videoStarted = false;
}

bool NativeWindow::isHeadless() {
  return g_headless;
}

DisplaySize NativeWindow::desktopSize() {
  if (!g_videoStarted) return DisplaySize{};
  // A headless run has no real desktop; an 8K one lets every sensible game size stand
  // while absurd sizes are still fitted (and refused by the software renderer).
  if (g_headless) return DisplaySize{7680, 4320};
  // The usable area leaves out panels and docks, which a window must not cover.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
    return DisplaySize{usable.w, usable.h};
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return DisplaySize{};
  return DisplaySize{mode.w, mode.h};
}

std::string NativeWindow::lastError() {
  return SDL_GetError();
}

void NativeWindow::setClipboardText(const std::string& text) {
  if (isHeadless()) return;
  SDL_SetClipboardText(text.c_str());
}

std::string NativeWindow::clipboardText() {
  if (isHeadless() || !SDL_HasClipboardText()) return "";
  char* text = SDL_GetClipboardText();
  std::string copy = text != nullptr ? text : "";
  SDL_free(text);
  return copy;
}

int NativeWindow::askWithMessageBox(const std::string& caption, const std::string& text, bool withCancel) {
  if (g_headless || !g_videoStarted) return -1;
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.title = caption.c_str();
  box.message = text.c_str();
  box.numbuttons = withCancel ? 2 : 1;
  box.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
  // Closing the box without a button is a Cancel (an OK where there is no Cancel).
  if (pressed < 0) return withCancel ? 0 : 1;
  return pressed;
}

void NativeWindow::showMessageBox(const std::string& caption, const std::string& text, bool error) {
  if (g_headless || !g_videoStarted ||
      SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, caption.c_str(),
                               text.c_str(), nullptr) != 0) {
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
  }
}

NativeWindow::~NativeWindow() {
  destroy();
}

bool NativeWindow::create(const std::string& titleUtf8, int x, int y, int width, int height,
                          WindowStyle style) {
  destroy();
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (style.frameless) flags |= SDL_WINDOW_BORDERLESS;
  if (style.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= style.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  const int px = x == kCentered ? int(SDL_WINDOWPOS_CENTERED) : x;
  const int py = y == kCentered ? int(SDL_WINDOWPOS_CENTERED) : y;
  SDL_Window* window = SDL_CreateWindow(titleUtf8.c_str(), px, py, width, height, flags);
  if (window == nullptr) return true;
  m_window = window;
  if (!g_headless) guardX11Window(window);
  return false;
}

bool NativeWindow::displayLost() {
  return x11WindowLost();
}

void NativeWindow::destroy() {
  if (x11WindowLost()) {
    // Without a display every call into the window system would wait for replies that
    // never come; the process is ending, so the objects are only forgotten.
    m_texture = m_renderer = m_window = nullptr;
    return;
  }
  if (m_texture != nullptr) SDL_DestroyTexture(static_cast<SDL_Texture*>(m_texture));
  if (m_renderer != nullptr) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(m_renderer));
  if (m_window != nullptr) {
    SDL_DelEventWatch(liveResizeWatch, &m_liveResize);
    SDL_DestroyWindow(asWindow(m_window));
  }
  m_texture = m_renderer = m_window = nullptr;
  m_textureWidth = m_textureHeight = 0;
  m_rendererTried = false;
}

bool NativeWindow::pollEvent(WindowEvent& event) {
  SDL_Event sdlEvent;
  while (SDL_PollEvent(&sdlEvent) != 0)
    if (!m_imeGuard.swallows(&sdlEvent) && translate(sdlEvent, event)) return true;
  return false;
}

void NativeWindow::setLiveResizeCallback(std::function<void()> callback) {
  SDL_DelEventWatch(liveResizeWatch, &m_liveResize);
  m_liveResize = std::move(callback);
  if (m_liveResize) SDL_AddEventWatch(liveResizeWatch, &m_liveResize);
}

void NativeWindow::setTitle(const std::string& titleUtf8) {
  if (m_window != nullptr) SDL_SetWindowTitle(asWindow(m_window), titleUtf8.c_str());
}

void NativeWindow::setClientSize(int width, int height) {
  if (m_window != nullptr) SDL_SetWindowSize(asWindow(m_window), width, height);
}

void NativeWindow::setPosition(int x, int y) {
  if (m_window == nullptr) return;
  SDL_SetWindowPosition(asWindow(m_window), x == kCentered ? int(SDL_WINDOWPOS_CENTERED) : x,
                        y == kCentered ? int(SDL_WINDOWPOS_CENTERED) : y);
}

void NativeWindow::setResizable(bool resizable) {
  if (m_window != nullptr) SDL_SetWindowResizable(asWindow(m_window), resizable ? SDL_TRUE : SDL_FALSE);
}

void NativeWindow::setFullScreen(bool fullScreen) {
  if (m_window != nullptr)
    SDL_SetWindowFullscreen(asWindow(m_window), fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void NativeWindow::minimize() {
  if (m_window != nullptr) SDL_MinimizeWindow(asWindow(m_window));
}

void NativeWindow::restore() {
  if (m_window != nullptr) SDL_RestoreWindow(asWindow(m_window));
}

bool NativeWindow::isMinimized() const {
  return m_window != nullptr && (SDL_GetWindowFlags(asWindow(m_window)) & SDL_WINDOW_MINIMIZED) != 0;
}

bool NativeWindow::isMaximized() const {
  return m_window != nullptr && (SDL_GetWindowFlags(asWindow(m_window)) & SDL_WINDOW_MAXIMIZED) != 0;
}

int NativeWindow::clientWidth() const {
  int width = 0;
  if (m_window != nullptr) SDL_GetWindowSize(asWindow(m_window), &width, nullptr);
  return width;
}

int NativeWindow::clientHeight() const {
  int height = 0;
  if (m_window != nullptr) SDL_GetWindowSize(asWindow(m_window), nullptr, &height);
  return height;
}

int NativeWindow::x() const {
  int value = 0;
  if (m_window != nullptr) SDL_GetWindowPosition(asWindow(m_window), &value, nullptr);
  return value;
}

int NativeWindow::y() const {
  int value = 0;
  if (m_window != nullptr) SDL_GetWindowPosition(asWindow(m_window), nullptr, &value);
  return value;
}

void NativeWindow::frameSize(int& width, int& height) const {
  int top = 0, left = 0, bottom = 0, right = 0;
  width = height = 0;
  if (m_window != nullptr &&
      SDL_GetWindowBordersSize(asWindow(m_window), &top, &left, &bottom, &right) == 0) {
    width = left + right;
    height = top + bottom;
  }
}

bool NativeWindow::present(const std::uint8_t* pixels, int width, int height, int pitch, int destX, int destY,
                           int destWidth, int destHeight) {
  if (m_window == nullptr || pixels == nullptr || width <= 0 || height <= 0) return true;
  const Area dest{destX, destY, destWidth, destHeight};
  if (m_renderer == nullptr) {
    SDL_Surface* target = SDL_GetWindowSurface(asWindow(m_window));
    if (target != nullptr) return presentToSurface(target, pixels, width, height, pitch, dest);
    // No frame buffer of the window's own (some window systems have none): a renderer
    // of the window system's choice takes over for good.
    if (m_rendererTried) return true;
    m_rendererTried = true;
    m_renderer = SDL_CreateRenderer(asWindow(m_window), -1, 0);
    if (m_renderer == nullptr) return true;
  }
  return presentWithRenderer(pixels, width, height, pitch, dest);
}

bool NativeWindow::presentToSurface(void* targetSurface, const std::uint8_t* pixels, int width, int height,
                                    int pitch, Area dest) {
  auto* target = static_cast<SDL_Surface*>(targetSurface);
  // ARGB8888 is a native-endian word 0xAARRGGBB: bytes B, G, R, A on little-endian. A
  // window buffer of words 0xXXRRGGBB (the usual one) takes the same bytes with the alpha
  // ignored, so the frame is given its format and the blit is a plain row copy.
  const Uint32 format =
      target->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* frame =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), width, height, 32, pitch, format);
  if (frame == nullptr) return true;
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
  const bool coversWindow =
      dest.x <= 0 && dest.y <= 0 && dest.x + dest.width >= target->w && dest.y + dest.height >= target->h;
  if (!coversWindow) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_Rect area{dest.x, dest.y, dest.width, dest.height};
  const bool scaled = dest.width != width || dest.height != height;
  const int blitted =
      scaled ? SDL_BlitScaled(frame, nullptr, target, &area) : SDL_BlitSurface(frame, nullptr, target, &area);
  SDL_FreeSurface(frame);
  return blitted != 0 || SDL_UpdateWindowSurface(asWindow(m_window)) != 0;
}

bool NativeWindow::presentWithRenderer(const std::uint8_t* pixels, int width, int height, int pitch,
                                       Area dest) {
  auto* renderer = static_cast<SDL_Renderer*>(m_renderer);
  if (m_texture == nullptr || m_textureWidth != width || m_textureHeight != height) {
    if (m_texture != nullptr) SDL_DestroyTexture(static_cast<SDL_Texture*>(m_texture));
    m_texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (m_texture == nullptr) return true;
    m_textureWidth = width;
    m_textureHeight = height;
  }
  auto* texture = static_cast<SDL_Texture*>(m_texture);
  if (SDL_UpdateTexture(texture, nullptr, pixels, pitch) != 0) return true;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect area{dest.x, dest.y, dest.width, dest.height};
  SDL_RenderCopy(renderer, texture, nullptr, &area);
  SDL_RenderPresent(renderer);
  return false;
}

void NativeWindow::warpMouse(int clientX, int clientY) {
  if (m_window != nullptr) SDL_WarpMouseInWindow(asWindow(m_window), clientX, clientY);
}

void NativeWindow::showCursor(bool show) {
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool NativeWindow::isCursorShown() const {
  return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

std::uint32_t NativeWindow::windowId() const {
  return m_window != nullptr ? SDL_GetWindowID(asWindow(m_window)) : 0;
}

bool NativeWindow::hasInputFocus() const {
  return m_window != nullptr && (SDL_GetWindowFlags(asWindow(m_window)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool NativeWindow::hasMouseFocus() const {
  return m_window != nullptr && SDL_GetMouseFocus() == m_window;
}

}  // namespace velmora::platform
