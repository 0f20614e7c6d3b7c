// CLayerSet: a node of the layer tree. Every node has a fore page (drawn) and a back
// page (edited by tags); the back page and the back children map are split off lazily
// by copy on write and joined again by commit. A node is a group (children), an object
// node (one display object) or an image node (one image layer).
#pragma once

#include <map>
#include <string>

#include "display/CDisplayObject.h"
#include "display/ILayer.h"

namespace velmora {

class IGraphicsRenderer;

class CLayerSet : public ILayer {
 public:
  enum Kind : int { KIND_GROUP = 0, KIND_OBJECT = 1, KIND_IMAGE = 2 };

  // Child order: numeric names (digits, optional leading "-") by value and before all
  // other names; other names byte-wise, a proper prefix first.
  struct NameLess {
    bool operator()(const std::string& left, const std::string& right) const;
  };
  using ChildMap = std::map<std::string, std::shared_ptr<CLayerSet>, NameLess>;

  // The visual properties of a group node's page; its hooks run the node's children passes.
  class CPropertyHolder : public CDisplayObject {
   public:
    explicit CPropertyHolder(CLayerSet* node) : m_node(node) {}
    std::shared_ptr<IDisplayObject> clone(bool copyState) const override;
    void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
    void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
    void expandBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) const override;
    void collectBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                              bool localApplied) const override;
    CLayerSet* getNode() const { return m_node; }

   private:
    CLayerSet* m_node;
  };

  // A group node.
  explicit CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer);
  // An object node showing object.
  CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<IDisplayObject> object);
  // An image node showing image.
  CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<ILayer> image);
  ~CLayerSet() override = default;
  CLayerSet(const CLayerSet&) = delete;
  CLayerSet& operator=(const CLayerSet&) = delete;

  // IDisplayObject, forwarded to the pages.
  std::shared_ptr<IDisplayObject> clone(bool copyState) const override;
  void updateTree(const CMatrix2D& parent, float parentAlpha) override;
  void drawTree(const CMatrix2D& parent, float parentAlpha) override;
  float getX() const override { return fore().getX(); }
  float getY() const override { return fore().getY(); }
  float getRight() const override { return fore().getRight(); }
  float getBottom() const override { return fore().getBottom(); }
  float getWidth() const override { return fore().getWidth(); }
  float getHeight() const override { return fore().getHeight(); }
  float getAlpha() const override { return fore().getAlpha(); }
  float getAnchorX() const override { return fore().getAnchorX(); }
  float getAnchorY() const override { return fore().getAnchorY(); }
  float getXScale() const override { return fore().getXScale(); }
  float getYScale() const override { return fore().getYScale(); }
  float getRotate() const override { return fore().getRotate(); }
  bool getReverseX() const override { return fore().getReverseX(); }
  bool getReverseY() const override { return fore().getReverseY(); }
  const TRect<float>& getClip() const override { return fore().getClip(); }
  int getLayerMode() const override { return fore().getLayerMode(); }
  bool getNegative() const override { return fore().getNegative(); }
  bool getGrayscale() const override { return fore().getGrayscale(); }
  std::uint32_t getColorMultiply() const override { return fore().getColorMultiply(); }
  bool getVisible() const override { return fore().getVisible(); }
  std::uint32_t getDirty() const override { return fore().getDirty(); }
  void setX(float v) override {
    forEachPage([v](IDisplayObject& o) { o.setX(v); });
  }
  void setY(float v) override {
    forEachPage([v](IDisplayObject& o) { o.setY(v); });
  }
  void setAlpha(float v) override {
    forEachPage([v](IDisplayObject& o) { o.setAlpha(v); });
  }
  void setAnchorX(float v) override {
    forEachPage([v](IDisplayObject& o) { o.setAnchorX(v); });
  }
  void setAnchorY(float v) override {
    forEachPage([v](IDisplayObject& o) { o.setAnchorY(v); });
  }
  void setXScale(float v) override {
    forEachPage([v](IDisplayObject& o) { o.setXScale(v); });
  }
  void setYScale(float v) override {
    forEachPage([v](IDisplayObject& o) { o.setYScale(v); });
  }
  void setRotate(float v) override {
    forEachPage([v](IDisplayObject& o) { o.setRotate(v); });
  }
  void setReverseX(bool v) override {
    forEachPage([v](IDisplayObject& o) { o.setReverseX(v); });
  }
  void setReverseY(bool v) override {
    forEachPage([v](IDisplayObject& o) { o.setReverseY(v); });
  }
  void setClip(const TRect<float>& v) override {
    forEachPage([&v](IDisplayObject& o) { o.setClip(v); });
  }
  void setLayerMode(int v) override {
    forEachPage([v](IDisplayObject& o) { o.setLayerMode(v); });
  }
  void setNegative(bool v) override {
    forEachPage([v](IDisplayObject& o) { o.setNegative(v); });
  }
  void setGrayscale(bool v) override {
    forEachPage([v](IDisplayObject& o) { o.setGrayscale(v); });
  }
  void setColorMultiply(std::uint32_t v) override {
    forEachPage([v](IDisplayObject& o) { o.setColorMultiply(v); });
  }
  void setVisible(bool v) override {
    forEachPage([v](IDisplayObject& o) { o.setVisible(v); });
  }
  void markDirty(std::uint32_t bits) override {
    forEachPage([bits](IDisplayObject& o) { o.markDirty(bits); });
  }
  void expandBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) const override {
    fore().expandBounds(r, m, localApplied);
  }
  void collectBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                            bool localApplied) const override {
    fore().collectBoundsPolygon(polygons, m, localApplied);
  }
  void clearConsumedDirty() override;

  // ILayer: reads from the fore image layer, writes to both pages' image layers.
  std::shared_ptr<ISurface> getSurface() const override;
  std::shared_ptr<ISurface> getMask() const override;
  MaskTransition getMaskTransition() const override;
  int getClickableThreshold() const override;
  bool getDraggable() const override;
  const TRect<float>& getDragArea() const override;
  const LayerHandler& getHandler(int kind) const override;
  bool getHandlerEnabled(int kind) const override;
  void setSurface(const std::shared_ptr<ISurface>& surface) override;
  void setMask(const std::shared_ptr<ISurface>& mask) override;
  void setMaskTransition(int vague, int step) override;
  void setClickableThreshold(int threshold) override;
  void setDraggable(bool draggable) override;
  void setDragArea(const TRect<float>& area) override;
  void setHandler(int kind, const LayerHandler& handler) override;
  void setHandlerEnabled(int kind, bool enabled) override;
  void beginDrag(const TPoint<float>& pointer) override;

  // The passes over the back page (rendering the next screen into a transition texture).
  void updateBackPage(const CMatrix2D& parent, float parentAlpha);
  void drawBackPage(const CMatrix2D& parent, float parentAlpha);
  int getKind() const { return m_kind; }
  std::shared_ptr<IDisplayObject> getForePage() const { return m_pageObject[m_forePage]; }
  // The page the tags edit, split off from the fore page on first use.
  virtual std::shared_ptr<IDisplayObject> getBackPage();
  bool hasBackPage() const { return m_forePage != m_backPage; }
  // Finds a node by dotted path in the back children maps; empty when absent.
  std::shared_ptr<CLayerSet> findLayer(const std::string& path) const;
  const ChildMap& getForeChildren() const { return m_children[m_foreChildren]; }
  const ChildMap& getBackChildren() const { return m_children[m_backChildren]; }
  bool hasDirtyDescendant(bool back) const;
  // Inserts (node given) or removes (node empty) a node by dotted path in the back
  // children maps, creating missing group nodes on the way.
  void setLayer(const std::string& path, const std::shared_ptr<CLayerSet>& node);
  void setIntermediateRender(bool enabled);
  void setIntermediateMode(int mode);
  int getIntermediateMode() const { return m_intermediateMode; }
  void setIntermediateMask(const std::shared_ptr<ISurface>& mask);
  std::shared_ptr<ISurface> getIntermediateSurface() const { return m_intermediate[m_forePage]; }
  void expandBackBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied);
  void collectBackBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m, bool localApplied);
  // Makes every back page and back children map the fore one, children first.
  void commit();
  void updateChildren(const CMatrix2D& world, float alpha);
  void drawChildren(const CMatrix2D& world, float alpha, std::uint32_t flags);
  void expandChildrenBounds(TRect<float>& r, const CMatrix2D& m) const;
  void collectChildrenPolygons(std::vector<TPolygon>& polygons, const CMatrix2D& m) const;

  const std::shared_ptr<IGraphicsRenderer>& getRenderer() const { return m_renderer; }

 protected:
  // A new empty group node of the node's own class.
  virtual std::shared_ptr<CLayerSet> createGroupLike() const;
  IDisplayObject& fore() const { return *m_pageObject[m_forePage]; }
  std::shared_ptr<ILayer> getContent(int page) const { return m_content[page]; }
  int forePageIndex() const { return m_forePage; }
  int backPageIndex() const { return m_backPage; }

  template <typename F>
  void forEachPage(F&& apply) {
    apply(*m_pageObject[m_forePage]);
    if (m_backPage != m_forePage) apply(*m_pageObject[m_backPage]);
  }
  template <typename F>
  void forEachContent(F&& apply) {
    if (m_kind != KIND_IMAGE) return;
    apply(*m_content[m_forePage]);
    if (m_backPage != m_forePage) apply(*m_content[m_backPage]);
  }

 private:
  ChildMap& separateBackChildren();
  void renderIntermediate(int page, std::uint32_t flags);
  bool intermediateNeedsRedraw(int page, std::uint32_t flags) const;
  TRect<float> intermediateBounds(int page) const;
  void drawChildrenDirect(const CMatrix2D& world, float alpha);

  std::shared_ptr<IGraphicsRenderer> m_renderer;
  int m_kind;
  std::shared_ptr<IDisplayObject> m_pageObject[2];
  std::shared_ptr<ILayer> m_content[2];
  ChildMap m_children[2];
  int m_forePage = 0, m_backPage = 0;
  int m_foreChildren = 0, m_backChildren = 0;
  std::shared_ptr<ISurface> m_intermediate[2];
  TPoint<float> m_intermediateOffset[2];
  std::shared_ptr<ILayer> m_intermediateLayer;
  int m_intermediateMode = 2;
  std::shared_ptr<ISurface> m_intermediateMask;
  int m_redraw = 0;
  bool m_drawingBack = false;
};

}  // namespace velmora
