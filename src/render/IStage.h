// IStage: what the engine asks of the stage once per frame, and what tags and tools
// reach through it. The stage owns the renderer, the surface manager and the layer tree.
#pragma once

#include <functional>
#include <memory>

#include "display/LayerEvents.h"

namespace velmora {

class CVelmoraLayer;
class CSurfaceManager;
class IGraphicsRenderer;
class ISurface;

class IStage {
 public:
  virtual ~IStage() = default;
  // The logic pass (pointer events); skipped while a transition runs.
  virtual void updateFrame() = 0;
  // Where the logic pass reads the pointer and reports layer events; without a sink the
  // pass reports nothing.
  virtual void setLayerEvents(std::function<TLayerPointer()> pointer, LayerEventSink sink) = 0;
  // Draws the frame and presents it.
  virtual void drawFrame() = 0;
  // The window was resized or changed mode: the screen layout is computed again.
  virtual void windowChanged() = 0;
  virtual const std::shared_ptr<CVelmoraLayer>& getRoot() const = 0;
  virtual const std::shared_ptr<IGraphicsRenderer>& getRenderer() const = 0;
  virtual CSurfaceManager& getSurfaceManager() = 0;
  // Copies the last drawn frame (window pixels, format 1) into surface; true on failure.
  virtual bool captureFrame(ISurface& surface) = 0;
};

}  // namespace velmora
