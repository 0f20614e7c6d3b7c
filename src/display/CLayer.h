// CLayer: the image layer. It shows a surface (or the part of it selected by the clip
// rectangle) through its world matrix, optionally through a mask, hit-tests and drags
// with the pointer and keeps its event handlers. It draws by describing itself to the
// renderer (TDrawItem) through a draw cache the renderer made for it.
#pragma once

#include "display/CDisplayObject.h"
#include "display/ILayer.h"
#include "render/IGraphicsRenderer.h"

namespace velmora {

class CLayer : public ILayer, public CDisplayObject {
 public:
  explicit CLayer(std::shared_ptr<IGraphicsRenderer> renderer);

  std::shared_ptr<IDisplayObject> clone(bool copyState) const override;

  // ILayer
  std::shared_ptr<ISurface> getSurface() const override { return m_state.surface; }
  std::shared_ptr<ISurface> getMask() const override { return m_state.mask; }
  MaskTransition getMaskTransition() const override { return {m_state.maskVague, m_state.maskStep}; }
  int getClickableThreshold() const override { return m_state.clickableThreshold; }
  bool getDraggable() const override { return m_state.draggable; }
  const TRect<float>& getDragArea() const override { return m_state.dragArea; }
  const LayerHandler& getHandler(int kind) const override;
  bool getHandlerEnabled(int kind) const override;
  void setSurface(const std::shared_ptr<ISurface>& surface) override;
  void setMask(const std::shared_ptr<ISurface>& mask) override;
  void setMaskTransition(int vague, int step) override;
  void setClickableThreshold(int threshold) override { m_state.clickableThreshold = threshold; }
  void setDraggable(bool draggable) override { m_state.draggable = draggable; }
  void setDragArea(const TRect<float>& area) override { m_state.dragArea = area; }
  void setHandler(int kind, const LayerHandler& handler) override;
  void setHandlerEnabled(int kind, bool enabled) override;
  void beginDrag(const TPoint<float>& pointer) override;

  // What the renderer keeps for this layer; empty before the first draw.
  IDrawCache* getDrawCache() const { return m_drawCache.get(); }
  // The layer as the renderer draws it at world with alpha; contentChanged from flags.
  TDrawItem describe(const CMatrix2D& world, float alpha, std::uint32_t flags) const;
  void setDragHandler(const LayerHandler& handler) { setHandler(LAYER_EVENT_DRAG, handler); }
  // Whether the pointer at (px, py) in parent-of-root coordinates hits the layer.
  bool hitTest(float px, float py) const;

  // CDisplayObject
  float getWidth() const override;
  float getHeight() const override;
  float getRight() const override { return getX() + getWidth() - 1; }
  float getBottom() const override { return getY() + getHeight() - 1; }
  void updateWorldMatrix() override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  // The logic pass: pointer events against the current layer-event scope.
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  bool isHovered() const { return m_state.hover; }

  const TPoint<float>& getDragStartPointer() const { return m_state.dragStartPointer; }
  const TPoint<float>& getDragStartPosition() const { return m_state.dragStartPosition; }

 private:
  bool handlerLive(int kind) const { return !m_state.handlers[kind].empty() && m_state.handlerEnabled[kind]; }
  bool dragging() const { return m_state.dragStartPointer.x != -1 || m_state.dragStartPointer.y != -1; }
  void fireIfLive(int kind) const;
  void updateDrag(bool hit);
  void dragTo(const TPoint<float>& pointer);

  // Everything a clone with state copies, in one assignment: a field added here cannot be
  // forgotten by clone. The pointer state goes along, so that a page committed in place
  // of this one does not report a rollover for a pointer that has not moved.
  struct TState {
    std::shared_ptr<ISurface> surface;
    std::shared_ptr<ISurface> mask;
    int maskVague = -1;
    int maskStep = 0;
    int clickableThreshold = 0;
    bool draggable = false;
    TRect<float> dragArea;
    LayerHandler handlers[LAYER_EVENT_COUNT];
    bool handlerEnabled[LAYER_EVENT_COUNT] = {true, true, true, true, true, true};
    bool hover = false;
    bool syncHover = false;  // take the hit test as hovered without events at the next pass
    std::uint64_t lastPass = ~std::uint64_t(0);
    TPoint<float> dragStartPointer{-1, -1};
    TPoint<float> dragStartPosition;
    CMatrix2D inverseWorld;
  };

  // Not copied: the renderer is given to the clone, and a draw cache belongs to one layer.
  std::shared_ptr<IGraphicsRenderer> m_renderer;
  TState m_state;
  std::unique_ptr<IDrawCache> m_drawCache;
};

// A new, empty image layer drawn by renderer.
std::shared_ptr<ILayer> createImageLayer(const std::shared_ptr<IGraphicsRenderer>& renderer);

}  // namespace velmora
