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
  std::shared_ptr<ISurface> getSurface() const override { return m_surface; }
  std::shared_ptr<ISurface> getMask() const override { return m_mask; }
  MaskTransition getMaskTransition() const override { return {m_maskVague, m_maskStep}; }
  int getClickableThreshold() const override { return m_clickableThreshold; }
  bool getDraggable() const override { return m_draggable; }
  const TRect<float>& getDragArea() const override { return m_dragArea; }
  const LayerHandler& getHandler(int kind) const override;
  bool getHandlerEnabled(int kind) const override;
  void setSurface(const std::shared_ptr<ISurface>& surface) override;
  void setMask(const std::shared_ptr<ISurface>& mask) override;
  void setMaskTransition(int vague, int step) override;
  void setClickableThreshold(int threshold) override { m_clickableThreshold = threshold; }
  void setDraggable(bool draggable) override { m_draggable = draggable; }
  void setDragArea(const TRect<float>& area) override { m_dragArea = area; }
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
  bool isHovered() const { return m_hover; }

  const TPoint<float>& getDragStartPointer() const { return m_dragStartPointer; }
  const TPoint<float>& getDragStartPosition() const { return m_dragStartPosition; }

 private:
  bool handlerLive(int kind) const { return !m_handlers[kind].empty() && m_handlerEnabled[kind]; }
  bool dragging() const { return m_dragStartPointer.x != -1 || m_dragStartPointer.y != -1; }
  void fireIfLive(int kind) const;
  void updateDrag(bool hit);
  void dragTo(const TPoint<float>& pointer);

  std::shared_ptr<IGraphicsRenderer> m_renderer;
  std::shared_ptr<ISurface> m_surface;
  std::shared_ptr<ISurface> m_mask;
  int m_maskVague = -1;
  int m_maskStep = 0;
  int m_clickableThreshold = 0;
  bool m_draggable = false;
  TRect<float> m_dragArea;
  LayerHandler m_handlers[LAYER_EVENT_COUNT];
  bool m_handlerEnabled[LAYER_EVENT_COUNT] = {true, true, true, true, true, true};
  bool m_hover = false;
  bool m_syncHover = false;  // take the hit test as hovered without events at the next pass
  std::uint64_t m_lastPass = ~std::uint64_t(0);
  TPoint<float> m_dragStartPointer{-1, -1};
  TPoint<float> m_dragStartPosition;
  CMatrix2D m_inverseWorld;
  std::unique_ptr<IDrawCache> m_drawCache;
};

// A new, empty image layer drawn by renderer.
std::shared_ptr<ILayer> createImageLayer(const std::shared_ptr<IGraphicsRenderer>& renderer);

}  // namespace velmora
