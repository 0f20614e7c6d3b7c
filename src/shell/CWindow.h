// CWindow: a top-level window over the platform adapter, with the creation rules
// (outer size from the client size, centring, failure when it does not fit the
// desktop) and message hooks that see every event before the window does.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/NativeWindow.h"

namespace velmora {

class CWindow {
 public:
  using Event = platform::WindowEvent;
  // Returns true to let processing go on.
  using Hook = std::function<bool(const Event& event)>;
  static constexpr int kCentered = platform::NativeWindow::kCentered;

  CWindow() = default;
  virtual ~CWindow();
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  // width or height 0 means the whole desktop. Fails (true) when the outer size would
  // exceed the desktop, when a size is negative, or when the window system refuses.
  virtual bool create(int x, int y, int width, int height, const std::string& title, platform::WindowStyle style);
  virtual void resize(int x, int y, int width, int height, platform::WindowStyle style);
  virtual void destroyWindow();

  virtual int x() const { return m_x; }
  virtual int y() const { return m_y; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  float aspect() const { return m_aspect; }
  platform::WindowStyle style() const { return m_style; }
  int screenWidth() const { return m_screenWidth; }
  int screenHeight() const { return m_screenHeight; }
  int frameWidth() const { return m_frameWidth; }
  int frameHeight() const { return m_frameHeight; }
  platform::NativeWindow& native() { return m_native; }

  void addHook(const void* key, Hook hook) { m_hooks[key] = std::move(hook); }
  void removeHook(const void* key) { m_hooks.erase(key); }

  // Delivers one event: hooks in key order, then windowProc.
  void dispatch(const Event& event);
  // Returns true when default processing is to follow.
  virtual bool windowProc(const Event& event) { return true; }

 protected:
  void readDesktopSize();

  int m_x = 0;
  int m_y = 0;
  int m_width = 0;
  int m_height = 0;
  float m_aspect = 1.0f;
  platform::WindowStyle m_style;
  int m_screenWidth = 0;
  int m_screenHeight = 0;
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  std::map<const void*, Hook> m_hooks;
  platform::NativeWindow m_native;
};

}  // namespace velmora
