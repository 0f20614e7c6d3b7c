// ILayer: the interface of image-layer content (surface, mask, mask transition,
// clickability, dragging, event handlers). Layer nodes implement it by forwarding to
// their image layer; nodes of other kinds answer empty values.
#pragma once

#include <memory>
#include <utility>

#include "display/DisplayProperties.h"
#include "display/IDisplayObject.h"

namespace velmora {

class ISurface;

// Pointer event kinds of a layer.
enum : int {
  LAYER_EVENT_CLICK = 0,
  LAYER_EVENT_ROLLOVER = 1,
  LAYER_EVENT_ROLLOUT = 2,
  LAYER_EVENT_DRAGIN = 3,
  LAYER_EVENT_DRAG = 4,
  LAYER_EVENT_DRAGOUT = 5,
  LAYER_EVENT_COUNT = 6,
};

// A stored event handler: the parameters "file", "label", "call" and "handler" of its tag.
using LayerHandler = TagParameters;

class ILayer : public virtual IDisplayObject {
 public:
  using MaskTransition = std::pair<int, int>;  // (vague, step); vague < 0 is off

  virtual std::shared_ptr<ISurface> getSurface() const = 0;
  virtual std::shared_ptr<ISurface> getMask() const = 0;
  virtual MaskTransition getMaskTransition() const = 0;
  virtual int getClickableThreshold() const = 0;
  virtual bool getDraggable() const = 0;
  virtual const TRect<float>& getDragArea() const = 0;
  virtual const LayerHandler& getHandler(int kind) const = 0;
  virtual bool getHandlerEnabled(int kind) const = 0;

  virtual void setSurface(const std::shared_ptr<ISurface>& surface) = 0;
  virtual void setMask(const std::shared_ptr<ISurface>& mask) = 0;
  virtual void setMaskTransition(int vague, int step) = 0;
  virtual void setClickableThreshold(int threshold) = 0;
  virtual void setDraggable(bool draggable) = 0;
  virtual void setDragArea(const TRect<float>& area) = 0;
  virtual void setHandler(int kind, const LayerHandler& handler) = 0;
  virtual void setHandlerEnabled(int kind, bool enabled) = 0;
  virtual void beginDrag(const TPoint<float>& pointer) = 0;
};

}  // namespace velmora
