// IWindowEngine: what the main window needs of the engine. The window owns the engine
// through this view, so the window code does not depend on the engine's headers.
#pragma once

#include <cstdint>

#include "platform/NativeWindow.h"

namespace velmora {

class IWindowEngine {
 public:
  enum WindowButton { BUTTON_CLOSE = 0, BUTTON_MAXIMIZE = 1, BUTTON_MINIMIZE = 2 };

  virtual ~IWindowEngine() = default;
  // Loads the boot script; true on failure.
  virtual bool boot() = 0;
  // One frame of the engine at the given clock (milliseconds, never 0).
  virtual void update(std::uint32_t now) = 0;
  // The stage's frame draw and the present to the window.
  virtual void drawFrame() = 0;
  // The reduced frame while the window system holds the window thread.
  virtual void modalFrame(std::uint32_t now) = 0;
  // The script reached its exit status.
  virtual bool exitRequested() const = 0;
  // Frames run back to back (skipping).
  virtual bool wantsNoPacing() const = 0;
  // True when a scenario handler took the button.
  virtual bool windowButton(int button) = 0;
  virtual void switchScreenMode(bool byMaximize) = 0;
  virtual void windowResized() = 0;
  // The window system lost the shown picture: present the current one again.
  virtual void windowExposed() = 0;
  // The window is being destroyed without the script having exited.
  virtual void requestAutosave() = 0;
  // Input that arrives as events rather than as polled state (wheel, mouse movement, text).
  virtual void inputEvent(const platform::WindowEvent& event) = 0;
  // The software renderer cannot scale a shrunk window.
  virtual bool usesSoftwareRenderer() const = 0;
};

}  // namespace velmora
