// IStage: what the engine asks of the stage once per frame, and what tags and tools
// reach through it. The stage owns the renderer, the surface manager and the layer tree.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/TPoint.h"
#include "display/LayerEvents.h"

namespace velmora {

class CVelmoraLayer;
class IDisplayObject;
class CSurfaceManager;
class IGraphicsRenderer;
class ILayer;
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
  // The message layer registered under id; empty when there is none.
  virtual std::shared_ptr<IDisplayObject> findMessageLayer(const std::string& id) const { return nullptr; }
  virtual const std::shared_ptr<IGraphicsRenderer>& getRenderer() const = 0;
  virtual CSurfaceManager& getSurfaceManager() = 0;
  // Copies the last drawn frame (window pixels, format 1) into surface; true on failure.
  virtual bool captureFrame(ISurface& surface) = 0;
  // Loads an image file into surface through the image loaders; true on failure.
  virtual bool loadImage(ISurface& surface, const std::string& name) = 0;
  virtual int getGameWidth() const = 0;
  virtual int getGameHeight() const = 0;

  // Transitions: state 0 none, 1 cross-fade, 2 rule. The transition layer shows the back
  // pages over the fore pages while one runs; commit ends it.
  virtual int getTransitionState() const = 0;
  virtual void setTransitionState(int state) = 0;
  virtual void setRuleTransition(int vague, int step) = 0;
  virtual const std::shared_ptr<ILayer>& getTransitionLayer() const = 0;
  // The game-sized 8-bit surface whose dark parts a rule transition reveals first.
  virtual const std::shared_ptr<ISurface>& getRuleSurface() const = 0;
  virtual void setRuleSurface(const std::shared_ptr<ISurface>& rule) = 0;
  virtual void commit() = 0;

  // Screenshots: the capture of the last frame and the screen offset when it was taken.
  // True on failure.
  virtual bool takeScreenshot() = 0;
  virtual ISurface& getScreenshot() = 0;
  virtual TPoint<float> getScreenshotOffset() const = 0;
  // Objects drawn above the layer tree in id order (sliders); an empty object removes id.
  virtual void setUiObject(const std::string& id, std::shared_ptr<IDisplayObject> object) = 0;
};

}  // namespace velmora
