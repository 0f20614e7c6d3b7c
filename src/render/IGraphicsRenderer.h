// IGraphicsRenderer: the drawing back end. It owns the window's frame buffer, creates
// surfaces and per-item draw caches, brackets each frame, draws items described in plain
// values (TDrawItem) and redirects drawing into render targets. IRenderWindow is the
// seam to the window that shows the frame.
#pragma once

#include <cstdint>
#include <memory>

#include "render/ISurface.h"
#include "render/TDrawItem.h"

namespace velmora {

// What a renderer needs of its window: the client size and a way to show a frame.
class IRenderWindow {
 public:
  virtual ~IRenderWindow() = default;
  virtual int getClientWidth() const = 0;
  virtual int getClientHeight() const = 0;
  // Restores a minimised window so that its client size is real.
  virtual void restore() {}
  // Shows a finished frame: 32-bit B, G, R, A rows, top-down.
  virtual void present(const std::uint8_t* pixels, int width, int height, int pitch) = 0;
};

class IGraphicsRenderer {
 public:
  virtual ~IGraphicsRenderer() = default;
  // Creates the device or frame buffer for the window; true on failure.
  virtual bool initialize(const std::shared_ptr<IRenderWindow>& window) = 0;
  // True when the stage must recompute its screen layout.
  virtual bool beginFrame() = 0;
  virtual void endFrame() = 0;
  // Clears the current render target to transparent black.
  virtual void clear() = 0;
  virtual int getScreenWidth() const = 0;
  virtual int getScreenHeight() const = 0;
  virtual std::shared_ptr<ISurface> getRenderTarget() const = 0;
  // Redirects drawing into a surface, or back to the screen with an empty argument.
  virtual void setRenderTarget(const std::shared_ptr<ISurface>& surface) = 0;
  // Copies the screen into a memory surface of format 1 and the screen's size.
  virtual void captureScreen(ISurface& surface) = 0;
  // 1: the current target was not cleared yet; the first layer drawn replaces its content.
  virtual int getPendingClear() const = 0;
  virtual void setPendingClear(int flag) = 0;
  virtual std::shared_ptr<ISurface> createSurface() = 0;
  // What the renderer keeps for one item between its draws.
  virtual std::unique_ptr<IDrawCache> createDrawCache() = 0;
  // Draws item into the current render target through its cache (made by this renderer).
  virtual void draw(const TDrawItem& item, IDrawCache& cache) = 0;
};

}  // namespace velmora
