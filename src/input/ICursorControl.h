// ICursorControl: the pointer services the "mouse" tag needs of the window system:
// showing or hiding the cursor over the game window and moving it to a client point.
// Both calls are idempotent and happen on the main thread.
#pragma once

#include "core/TPoint.h"

namespace velmora {

class ICursorControl {
 public:
  virtual ~ICursorControl() = default;
  virtual void showCursor(bool show) = 0;
  // Moves the system pointer to a point in client coordinates of the game window.
  virtual void warpMouse(TPoint<int> client) = 0;
};

}  // namespace velmora
