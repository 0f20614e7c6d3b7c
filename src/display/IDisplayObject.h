// IDisplayObject: the interface of everything in the display tree. It is a shared
// (virtual) base, so a node reached through both ILayer and CDisplayObject has one
// instance. Alpha is 0.0-1.0, scales are factors, rotation is in degrees.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CMatrix2D.h"
#include "core/TPoint.h"
#include "core/TRect.h"

namespace velmora {

// Dirty bits of a display object.
enum : std::uint32_t {
  DIRTY_TRANSFORM = 1,
  DIRTY_ALPHA = 2,
  DIRTY_CONTENT = 4,
  DIRTY_MODE = 8,
  DIRTY_VISIBLE = 32,
};

// Layer modes (blend modes) of a display object.
enum : int { LAYER_MODE_NORMAL = 0, LAYER_MODE_ADD = 1, LAYER_MODE_MULTIPLY = 2, LAYER_MODE_SCREEN = 4 };

using TPolygon = std::vector<TPoint<float>>;

class IDisplayObject {
 public:
  virtual ~IDisplayObject() = default;

  virtual std::shared_ptr<IDisplayObject> clone(bool copyState) const = 0;
  virtual void updateTree(const CMatrix2D& parent, float parentAlpha) = 0;
  virtual void drawTree(const CMatrix2D& parent, float parentAlpha) = 0;

  virtual float getX() const = 0;
  virtual float getY() const = 0;
  virtual float getRight() const = 0;
  virtual float getBottom() const = 0;
  virtual float getWidth() const = 0;
  virtual float getHeight() const = 0;
  virtual float getAlpha() const = 0;
  virtual float getAnchorX() const = 0;
  virtual float getAnchorY() const = 0;
  virtual float getXScale() const = 0;
  virtual float getYScale() const = 0;
  virtual float getRotate() const = 0;
  virtual bool getReverseX() const = 0;
  virtual bool getReverseY() const = 0;
  virtual const TRect<float>& getClip() const = 0;
  virtual int getLayerMode() const = 0;
  virtual bool getNegative() const = 0;
  virtual bool getGrayscale() const = 0;
  virtual std::uint32_t getColorMultiply() const = 0;
  virtual bool getVisible() const = 0;
  virtual std::uint32_t getDirty() const = 0;

  virtual void setX(float value) = 0;
  virtual void setY(float value) = 0;
  virtual void setAlpha(float value) = 0;
  virtual void setAnchorX(float value) = 0;
  virtual void setAnchorY(float value) = 0;
  virtual void setXScale(float value) = 0;
  virtual void setYScale(float value) = 0;
  virtual void setRotate(float value) = 0;
  virtual void setReverseX(bool value) = 0;
  virtual void setReverseY(bool value) = 0;
  virtual void setClip(const TRect<float>& value) = 0;
  virtual void setLayerMode(int value) = 0;
  virtual void setNegative(bool value) = 0;
  virtual void setGrayscale(bool value) = 0;
  virtual void setColorMultiply(std::uint32_t value) = 0;
  virtual void setVisible(bool value) = 0;

  virtual void markDirty(std::uint32_t bits) = 0;
  // Grows r by the transformed corners of the content; localApplied says whether m
  // already holds this object's own transform.
  virtual void expandBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) const = 0;
  virtual void collectBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                                    bool localApplied) const = 0;
  virtual void clearConsumedDirty() = 0;
};

}  // namespace velmora
