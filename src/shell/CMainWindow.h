// CMainWindow: the application loop and the game window at once. It owns the engine,
// turns window-system events into engine calls (window buttons, full screen, wheel),
// keeps a reduced frame running while the window system resizes or moves the window,
// and ends the loop when the script exits or the window is destroyed.
#pragma once

#include <functional>
#include <memory>

#include "engine/IWindowEngine.h"
#include "shell/CGameApplication.h"
#include "shell/CGameWindow.h"

namespace velmora {

class CMainWindow : public CGameApplication, public CGameWindow {
 public:
  using EngineFactory = std::function<std::unique_ptr<IWindowEngine>(CMainWindow& window)>;

  struct Options {
    bool headless = false;
    // Stop after this many frames (0: no limit).
    int frameLimit = 0;
  };

  // The clock of headless runs: frame n runs at 1000 + n * 1000 / 60 milliseconds.
  static std::uint32_t headlessFrameTime(int frame) { return 1000u + std::uint32_t(frame) * 1000u / 60u; }

  CMainWindow(EngineFactory factory, Options options);
  ~CMainWindow() override;

  // Creates the window from the configuration, the engine, and boots it. Failures are
  // reported by the caller; the software renderer refuses a window shrunk to fit.
  enum class CreateResult { OK, WINDOW_FAILED, BOOT_FAILED };
  CreateResult createFromConfiguration();

  void updateFrame() override;
  void drawFrame() override;
  bool windowProc(const Event& event) override;

  IWindowEngine* engine() { return m_engine.get(); }
  int framesRun() const { return m_framesRun; }
  bool exitedByScript() const { return m_exitedByScript; }
  // Asks the loop to end after this frame, as the destroy message would.
  void postDestroy() { m_destroyPosted = true; }

 protected:
  bool handleEvents() override;

 private:
  void destroyFromWindow();
  bool handleSystemKey(const Event& event);
  void keepAliveFrame();

  EngineFactory m_factory;
  Options m_options;
  std::unique_ptr<IWindowEngine> m_engine;
  int m_framesRun = 0;
  bool m_destroyPosted = false;
  bool m_quit = false;
  bool m_exitedByScript = false;
  bool m_switching = false;
  bool m_screenSaver = false;
  bool m_inKeepAlive = false;
  int m_firstMouseX = 0;
  int m_firstMouseY = 0;
};

}  // namespace velmora
