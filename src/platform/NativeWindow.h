// NativeWindow: the window-system adapter (SDL2). It creates the one game window,
// turns window-system events into WindowEvents in virtual-key terms, presents a
// 32-bit B,G,R,A frame buffer in the window, and shows message boxes.
// Headless runs use SDL's offscreen or dummy video driver through the same calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ImeKeyGuard.h"

namespace velmora::platform {

struct WindowEvent {
  enum Type {
    NONE,
    QUIT,   // the window system asks the program to end
    CLOSE,  // close button or Alt+F4 from the window manager
    MINIMIZED,
    MAXIMIZED,
    RESTORED,
    RESIZED,  // client size changed (width, height)
    MOVED,
    EXPOSED,  // the picture must be shown again
    FOCUS_GAINED,
    FOCUS_LOST,
    DISPLAY_CHANGED,
    KEY_DOWN,  // virtualKey, alt, repeat
    KEY_UP,
    MOUSE_MOVE,  // x, y in client coordinates
    MOUSE_DOWN,  // button as a virtual key (1 left, 2 right, 4 middle), x, y
    MOUSE_UP,
    MOUSE_WHEEL,   // wheel: +1 away from the user, -1 towards
    TEXT_INPUT,    // text in UTF-8
    TEXT_EDITING,  // the input method's composition: text in UTF-8, x its caret
  };
  Type type = NONE;
  int virtualKey = 0;
  bool alt = false;
  bool repeat = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int wheel = 0;
  std::string text;
};

struct DisplaySize {
  int width = 0;
  int height = 0;
};

struct WindowStyle {
  bool frameless = false;
  bool resizable = false;
  bool hidden = false;
};

class NativeWindow {
 public:
  // Starts the video subsystem once per process; headless picks an off-screen driver.
  // Returns true on failure (with a reason in lastError()).
  static bool initializeVideo(bool headless);
  static void shutdownVideo();
  static bool isHeadless();
  // The desktop area a window may use (panels left out); 0x0 before initializeVideo,
  // a virtual 7680x4320 desktop when headless.
  static DisplaySize desktopSize();
  static std::string lastError();
  // True once the window was destroyed by another program or the display connection
  // was lost; the owner should then end the game in order.
  static bool displayLost();
  // Shows a modal message box (UTF-8), or writes it to standard error when headless.
  static void showMessageBox(const std::string& caption, const std::string& text, bool error);
  // A modal message box with OK (and Cancel): 1 for OK, 0 for Cancel, -1 when no box
  // can be shown (headless, or the window system refused).
  static int askWithMessageBox(const std::string& caption, const std::string& text, bool withCancel);
  // Replaces the desktop clipboard's text (UTF-8); nothing when headless.
  static void setClipboardText(const std::string& text);
  // The desktop clipboard's text (UTF-8), "" when empty or headless.
  static std::string clipboardText();

  NativeWindow() = default;
  ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // x or y of kCentered centre the window on the desktop. Returns true on failure.
  static constexpr int kCentered = 0x7fffffff;
  bool create(const std::string& titleUtf8, int x, int y, int width, int height, WindowStyle style);
  void destroy();
  bool exists() const { return m_window != nullptr; }

  bool pollEvent(WindowEvent& event);
  // Called from inside the window system while it resizes or moves the window (a
  // modal loop on some platforms), so the caller can keep a reduced frame running.
  void setLiveResizeCallback(std::function<void()> callback);

  void setTitle(const std::string& titleUtf8);
  void setClientSize(int width, int height);
  void setPosition(int x, int y);
  void setResizable(bool resizable);
  void setFullScreen(bool fullScreen);
  void minimize();
  void restore();
  bool isMinimized() const;
  bool isMaximized() const;
  int clientWidth() const;
  int clientHeight() const;
  int x() const;
  int y() const;
  // Outer size minus client size, as far as the window manager tells.
  void frameSize(int& width, int& height) const;

  // Shows a B,G,R,A frame of the given size, scaled into the destination rectangle of
  // the client area (the rest is black). Returns true on failure. The frame is copied
  // into the window's own frame buffer; a renderer of the window system's choice is
  // created only where the window has none.
  bool present(const std::uint8_t* pixels, int width, int height, int pitch, int destX, int destY,
               int destWidth, int destHeight);

  void warpMouse(int clientX, int clientY);
  void showCursor(bool show);
  bool isCursorShown() const;

  // The window system's id of this window (0 before create), as input events carry it.
  std::uint32_t windowId() const;
  // Whether this window has the keyboard focus now.
  bool hasInputFocus() const;
  // Whether the pointer is over this window now, as far as the window system knows.
  bool hasMouseFocus() const;

 private:
  struct Area {
    int x, y, width, height;
  };
  bool presentToSurface(void* targetSurface, const std::uint8_t* pixels, int width, int height, int pitch,
                        Area dest);
  bool presentWithRenderer(const std::uint8_t* pixels, int width, int height, int pitch, Area dest);

  void* m_window = nullptr;    // SDL_Window
  void* m_renderer = nullptr;  // SDL_Renderer
  void* m_texture = nullptr;   // SDL_Texture
  int m_textureWidth = 0;
  int m_textureHeight = 0;
  bool m_rendererTried = false;
  std::function<void()> m_liveResize;
  ImeKeyGuard m_imeGuard;
};

}  // namespace velmora::platform
