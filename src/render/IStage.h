// IStage: what the engine asks of the stage once per frame, and what tags and tools
// reach through it. The stage owns the renderer, the surface manager and the layer tree.
#pragma once

#include <memory>
#include <string>

namespace velmora {

class CVelmoraLayer;
class IDisplayObject;
class CSurfaceManager;
class IGraphicsRenderer;
class ISurface;

class IStage {
 public:
  virtual ~IStage() = default;
  // The logic pass (pointer events); skipped while a transition runs.
  virtual void updateFrame() = 0;
  // Draws the frame and presents it.
  virtual void drawFrame() = 0;
  // The window was resized or changed mode: the screen layout is computed again.
  virtual void windowChanged() = 0;
  virtual const std::shared_ptr<CVelmoraLayer>& getRoot() const = 0;
  virtual const std::shared_ptr<IGraphicsRenderer>& getRenderer() const = 0;
  virtual CSurfaceManager& getSurfaceManager() = 0;
  // Copies the last drawn frame (window pixels, format 1) into surface; true on failure.
  virtual bool captureFrame(ISurface& surface) = 0;
  // Objects drawn above the layer tree in id order (sliders); an empty object removes id.
  virtual void setUiObject(const std::string& id, std::shared_ptr<IDisplayObject> object) = 0;
};

}  // namespace velmora
