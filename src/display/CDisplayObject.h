// CDisplayObject: the one implementation of the display properties, dirty bits,
// transform composition and the logic and draw traversals. Node classes override the
// onUpdate/onDraw hooks. A setter marks dirty bits only when the value changes; bits
// stay set until a traversal has consumed them and clearConsumedDirty runs.
#pragma once

#include "display/IDisplayObject.h"

namespace velmora {

// Virtual inheritance gives a single IDisplayObject part to a class that also reaches it through
// another base.
class CDisplayObject : public virtual IDisplayObject {
 public:
  CDisplayObject() = default;

  std::shared_ptr<IDisplayObject> clone(bool copyState) const override;
  void updateTree(const CMatrix2D& parent, float parentAlpha) override {
    traverse(parent, parentAlpha, false);
  }
  // Both passes share traverse; only drawPass differs.
  void drawTree(const CMatrix2D& parent, float parentAlpha) override { traverse(parent, parentAlpha, true); }

  float getX() const override { return m_x; }
  float getY() const override { return m_y; }
  // A plain object has no size, so its bounds methods add nothing; subclasses with content
  // override these.
  float getRight() const override { return 0; }
  float getBottom() const override { return 0; }
  float getWidth() const override { return 0; }
  float getHeight() const override { return 0; }
  float getAlpha() const override { return m_alpha; }
  float getAnchorX() const override { return m_anchorX; }
  float getAnchorY() const override { return m_anchorY; }
  float getXScale() const override { return m_xScale; }
  float getYScale() const override { return m_yScale; }
  float getRotate() const override { return m_rotate; }
  bool getReverseX() const override { return m_reverseX; }
  bool getReverseY() const override { return m_reverseY; }
  const TRect<float>& getClip() const override { return m_clip; }
  int getLayerMode() const override { return m_layerMode; }
  bool getNegative() const override { return m_negative; }
  bool getGrayscale() const override { return m_grayscale; }
  std::uint32_t getColorMultiply() const override { return m_colorMultiply; }
  bool getVisible() const override { return m_visible; }
  // This can hide a pending content change while alpha is 0; getRawDirty returns the unmasked
  // word.
  std::uint32_t getDirty() const override;

  void setX(float value) override { setField(m_x, value, DIRTY_TRANSFORM); }
  void setY(float value) override { setField(m_y, value, DIRTY_TRANSFORM); }
  void setAlpha(float value) override { setField(m_alpha, value, DIRTY_ALPHA); }
  void setAnchorX(float value) override { setField(m_anchorX, value, DIRTY_TRANSFORM); }
  void setAnchorY(float value) override { setField(m_anchorY, value, DIRTY_TRANSFORM); }
  // Scale, rotation and mirroring change the rendered pixels, not just placement, so they set
  // DIRTY_CONTENT too.
  void setXScale(float value) override { setField(m_xScale, value, DIRTY_TRANSFORM | DIRTY_CONTENT); }
  void setYScale(float value) override { setField(m_yScale, value, DIRTY_TRANSFORM | DIRTY_CONTENT); }
  void setRotate(float value) override;
  void setReverseX(bool value) override { setField(m_reverseX, value, DIRTY_TRANSFORM | DIRTY_CONTENT); }
  void setReverseY(bool value) override { setField(m_reverseY, value, DIRTY_TRANSFORM | DIRTY_CONTENT); }
  // The whole rectangle is compared; an all-zero one means no clip.
  void setClip(const TRect<float>& value) override { setField(m_clip, value, DIRTY_CONTENT); }
  void setLayerMode(int value) override { setField(m_layerMode, value, DIRTY_MODE); }
  void setNegative(bool value) override { setField(m_negative, value, DIRTY_CONTENT); }
  void setGrayscale(bool value) override { setField(m_grayscale, value, DIRTY_CONTENT); }
  void setColorMultiply(std::uint32_t value) override { setField(m_colorMultiply, value, DIRTY_CONTENT); }
  void setVisible(bool value) override { setField(m_visible, value, DIRTY_VISIBLE); }

  // Sets bits without any compare, for content changes no setter sees, such as an animation frame
  // switch.
  void markDirty(std::uint32_t bits) override { m_dirty |= bits; }
  void expandBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) const override;
  void collectBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                            bool localApplied) const override;
  void clearConsumedDirty() override;

  // Composes this node's own transform onto m; the bounds methods call it when localApplied is
  // false.
  virtual void applyLocalTransform(CMatrix2D& m) const;
  virtual void traverse(const CMatrix2D& parent, float parentAlpha, bool drawPass);
  virtual void updateWorldMatrix();
  // flags holds the dirty word plus DIRTY_TRANSFORM, and also DIRTY_CONTENT when the parent's
  // rotation or scale changed.
  virtual void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) {}
  virtual void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) {}

  const CMatrix2D& getWorldMatrix() const { return m_worldMatrix; }
  const CMatrix2D& getParentMatrix() const { return m_parentMatrix; }
  std::uint32_t getConsumed() const { return m_consumed; }
  // The dirty word without the alpha masking that getDirty applies.
  std::uint32_t getRawDirty() const { return m_dirty; }

 protected:
  // Copies every property, the dirty words and the matrices (clone with state).
  void copyStateFrom(const CDisplayObject& other);
  // Lets a subclass mark bits it has handled, so clearConsumedDirty drops them.
  void consume(std::uint32_t bits) { m_consumed |= bits; }

 private:
  template <typename T>
  void setField(T& field, const T& value, std::uint32_t bits) {
    // Equal values change nothing, so setting a property to its current value never forces a
    // redraw.
    if (field == value) return;
    field = value;
    m_dirty |= bits;
  }

  float m_x = 0, m_y = 0;
  float m_alpha = 1.0f;
  float m_anchorX = 0, m_anchorY = 0;
  float m_xScale = 1.0f, m_yScale = 1.0f;
  float m_rotate = 0;
  bool m_reverseX = false, m_reverseY = false;
  TRect<float> m_clip;
  int m_layerMode = LAYER_MODE_NORMAL;
  bool m_negative = false, m_grayscale = false;
  std::uint32_t m_colorMultiply = 0;
  bool m_visible = true;
  // A new object starts dirty for transform and content, so the first traversal builds its world
  // matrix.
  std::uint32_t m_dirty = DIRTY_TRANSFORM | DIRTY_CONTENT;
  // Bits handled since the last clearConsumedDirty; only these are cleared there.
  std::uint32_t m_consumed = 0;
  CMatrix2D m_worldMatrix;
  // The parent matrix seen by the last traversal, compared with the next one to detect a parent
  // change.
  CMatrix2D m_parentMatrix;
};

}  // namespace velmora
