// Window creation and event dispatch through hooks.
#include "shell/CWindow.h"

namespace velmora {

// The native window is destroyed while the hooks are still registered; they are cleared only
// afterwards.
CWindow::~CWindow() {
  destroyWindow();
  m_hooks.clear();
}

void CWindow::readDesktopSize() {
  const platform::DisplaySize desktop = platform::NativeWindow::desktopSize();
  m_screenWidth = desktop.width;
  m_screenHeight = desktop.height;
}

bool CWindow::create(int x, int y, int width, int height, const std::string& title, platform::WindowStyle style) {
  destroyWindow();
  m_style = style;
  readDesktopSize();
  // A negative size fails (true) before any state changes.
  if (width < 0 || height < 0) return true;
  // Either side being 0 takes the whole desktop for both sides; for example, 0 by 600 becomes the
  // desktop's width and height.
  if (width == 0 || height == 0) {
    width = m_screenWidth;
    height = m_screenHeight;
  }
  // Decorations are only known once a window exists; borderless windows have none.
  const int outerWidth = width + (style.frameless ? 0 : m_frameWidth);
  const int outerHeight = height + (style.frameless ? 0 : m_frameHeight);
  // The check is skipped while the desktop size is unknown (0). For example, a 1920 by 1080 client
  // with a 16 by 39 frame on a 1920 by 1080 desktop gives 1936 > 1920 and fails.
  if (m_screenWidth > 0 && (outerWidth > m_screenWidth || outerHeight > m_screenHeight)) return true;
  // For centring, a desktop 1920 wide and an outer width of 816 give (1920 - 816) / 2 = 552.
  m_x = x == kCentered ? (m_screenWidth - outerWidth) / 2 : x;
  m_y = y == kCentered ? (m_screenHeight - outerHeight) / 2 : y;
  m_width = width;
  m_height = height;
  m_aspect = height > 0 ? float(width) / float(height) : 1.0f;
  if (m_native.create(title, x, y, width, height, style)) return true;
  // The frame size is read after creation and is used by the next create to compute the outer
  // size.
  m_native.frameSize(m_frameWidth, m_frameHeight);
  return false;
}

void CWindow::resize(int x, int y, int width, int height, platform::WindowStyle style) {
  m_style = style;
  m_native.setResizable(style.resizable);
  m_native.setClientSize(width, height);
  m_native.setPosition(x, y);
  m_width = width;
  m_height = height;
}

void CWindow::destroyWindow() { m_native.destroy(); }

void CWindow::dispatch(const Event& event) {
  // The desktop size is refreshed before any hook runs, so hooks and windowProc see the new size.
  if (event.type == Event::DISPLAY_CHANGED) readDesktopSize();
  for (auto& [key, hook] : m_hooks)
    if (!hook(event)) return;
  windowProc(event);
}

}  // namespace velmora
