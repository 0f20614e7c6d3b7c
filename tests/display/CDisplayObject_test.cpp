// Display objects: properties and dirty bits, rotation reduction, the local transform,
// the traversal rules and the display property parameters of tags.
#include "display/CDisplayObject.h"

#include <gtest/gtest.h>

#include "display/CLayer.h"
#include "display/DisplayProperties.h"

namespace velmora {
namespace {

// Records what the traversal handed to the hooks.
class CProbe : public CDisplayObject {
 public:
  float getWidth() const override { return m_w; }
  float getHeight() const override { return m_h; }
  void onUpdate(const CMatrix2D&, float alpha, std::uint32_t flags) override {
    ++updates;
    lastAlpha = alpha;
    lastFlags = flags;
  }
  void onDraw(const CMatrix2D&, float alpha, std::uint32_t flags) override {
    ++draws;
    lastAlpha = alpha;
    lastFlags = flags;
  }
  // m_w and m_h give the probe a size for bounds, anchors and hit areas; both start at 0, which is
  // the case of the empty probe in the bounds test.
  float m_w = 0, m_h = 0;
  int updates = 0, draws = 0;
  // Starts at -1 so that a hook which never ran can be told apart from one that received alpha 0.
  float lastAlpha = -1;
  std::uint32_t lastFlags = 0;
};

// Each case starts from a probe whose dirty bits have been consumed and cleared. It then checks
// that one setter raises exactly its own bits, and that repeating the same value raises none.
TEST(CDisplayObject, SettersMarkTheirBitsOnlyOnChange) {
  struct Case {
    const char* name;
    void (*set)(CDisplayObject&);
    std::uint32_t bits;
  };
  // Scale, rotation and mirroring raise content as well as transform. Position and anchor raise
  // transform only. Clip, negative, grayscale and colour multiply raise content only. Layer mode
  // and visibility each have a bit of their own.
  const Case cases[] = {
      {"x", [](CDisplayObject& o) { o.setX(3); }, DIRTY_TRANSFORM},
      {"anchor", [](CDisplayObject& o) { o.setAnchorY(3); }, DIRTY_TRANSFORM},
      {"alpha", [](CDisplayObject& o) { o.setAlpha(0.5f); }, DIRTY_ALPHA},
      {"scale", [](CDisplayObject& o) { o.setXScale(2); }, DIRTY_TRANSFORM | DIRTY_CONTENT},
      {"rotate", [](CDisplayObject& o) { o.setRotate(10); }, DIRTY_TRANSFORM | DIRTY_CONTENT},
      {"mirror", [](CDisplayObject& o) { o.setReverseY(true); }, DIRTY_TRANSFORM | DIRTY_CONTENT},
      {"clip", [](CDisplayObject& o) { o.setClip(TRect<float>(1, 2, 3, 4)); }, DIRTY_CONTENT},
      {"negative", [](CDisplayObject& o) { o.setNegative(true); }, DIRTY_CONTENT},
      {"grey", [](CDisplayObject& o) { o.setGrayscale(true); }, DIRTY_CONTENT},
      {"multiply", [](CDisplayObject& o) { o.setColorMultiply(0xFF0000); }, DIRTY_CONTENT},
      {"mode", [](CDisplayObject& o) { o.setLayerMode(LAYER_MODE_ADD); }, DIRTY_MODE},
      {"visible", [](CDisplayObject& o) { o.setVisible(false); }, DIRTY_VISIBLE},
  };
  for (const Case& c : cases) {
    CDisplayObject o;
    o.clearConsumedDirty();  // nothing consumed: the initial bits stay
    EXPECT_EQ(o.getDirty(), DIRTY_TRANSFORM | DIRTY_CONTENT) << c.name;
    CProbe fresh;
    // A draw pass consumes the initial transform and content bits, so the clear that follows must
    // leave 0. The ASSERT stops the case there if it does not.
    fresh.drawTree(CMatrix2D(), 1);
    fresh.clearConsumedDirty();
    ASSERT_EQ(fresh.getDirty(), 0u) << c.name;
    c.set(fresh);
    EXPECT_EQ(fresh.getDirty(), c.bits) << c.name;
    fresh.drawTree(CMatrix2D(), 1);
    fresh.clearConsumedDirty();
    // The setter compares the new value with the stored one, so a repeat after a consumed frame
    // leaves the bits at 0.
    c.set(fresh);  // same value again
    EXPECT_EQ(fresh.getDirty(), 0u) << c.name;
  }
}

TEST(CDisplayObject, RotationKeepsTheFractionOfTheLastTurn) {
  CDisplayObject o;
  // Whole turns are removed and the sign is kept. For example, 725.5 - 2 * 360 = 5.5 and -370 +
  // 360 = -10. 360 becomes 0, and 359 is already inside one turn.
  const std::pair<float, float> cases[] = {{725.5f, 5.5f}, {-370, -10}, {360, 0}, {-725, -5}, {359, 359}};
  for (const auto& c : cases) {
    o.setRotate(c.first);
    EXPECT_FLOAT_EQ(o.getRotate(), c.second) << c.first;
  }
  CProbe p;
  p.drawTree(CMatrix2D(), 1);
  p.clearConsumedDirty();
  p.setRotate(360);  // stores 0, already 0
  EXPECT_EQ(p.getDirty(), 0u);
}

// On a plain object alpha 0 still raises the alpha bit. Once a fully transparent probe has been
// traversed, a content-only setter raises nothing.
TEST(CDisplayObject, TransparentNodeWithOnlyContentChangesIsNotDirty) {
  CDisplayObject o;
  o.setAlpha(0);
  EXPECT_NE(o.getDirty(), 0u);  // alpha bit
  CProbe p;
  p.setAlpha(0);
  p.updateTree(CMatrix2D(), 1);
  p.drawTree(CMatrix2D(), 1);
  p.clearConsumedDirty();
  p.setNegative(true);
  EXPECT_EQ(p.getDirty(), 0u);
  // A move of the transparent probe raises transform and content. In the first test, a move of the
  // opaque probe raised transform alone.
  p.setX(5);
  EXPECT_EQ(p.getDirty(), DIRTY_TRANSFORM | DIRTY_CONTENT);
}

// The probe is 40 x 20 and anchored at its centre (20, 10). Position (100, 50) places that anchor
// at (120, 60) in the world, and a 90 degree turn must leave it there.
TEST(CDisplayObject, RotationAboutTheCentreKeepsTheCentre) {
  CProbe p;
  p.m_w = 40, p.m_h = 20;
  p.setX(100);
  p.setY(50);
  p.setAnchorX(20);
  p.setAnchorY(10);
  p.setRotate(90);
  p.updateTree(CMatrix2D(), 1);
  const CMatrix2D& m = p.getWorldMatrix();
  // Compared exactly, so a right angle must produce cosine terms of exactly zero, not a rounded
  // float.
  EXPECT_EQ(m.a, 0.0f);
  EXPECT_EQ(m.d, 0.0f);
  const TPoint<float> centre = m.apply(20, 10);
  EXPECT_FLOAT_EQ(centre.x, 120);
  EXPECT_FLOAT_EQ(centre.y, 60);
  // Scale and mirroring also happen about the anchor; position moves the origin.
  p.setRotate(0);
  p.setXScale(2);
  p.setReverseY(true);
  p.updateTree(CMatrix2D(), 1);
  // Traced through the matrix: local x 0 is 20 left of the anchor and doubled to -40, giving 100 +
  // 20 - 40 = 80. Local y 0 is 10 above the anchor and mirrored to +10, giving 50 + 10 + 10 = 70.
  const TPoint<float> corner = p.getWorldMatrix().apply(0, 0);
  EXPECT_FLOAT_EQ(corner.x, 100 + 20 - 40);
  EXPECT_FLOAT_EQ(corner.y, 50 + 10 + 10);
}

TEST(CDisplayObject, TraversalRules) {
  CProbe p;
  p.setAlpha(0.5f);
  // The node's own alpha 0.5 multiplies the parent alpha 0.5, so the draw hook receives 0.25.
  p.drawTree(CMatrix2D(), 0.5f);
  EXPECT_EQ(p.draws, 1);
  EXPECT_FLOAT_EQ(p.lastAlpha, 0.25f);

  // Zero or negative scale skips the node in both passes.
  p.setXScale(0);
  // updates stays 0 and draws stays at the 1 from the first pass, so neither hook ran at x-scale
  // 0.
  p.updateTree(CMatrix2D(), 1);
  p.drawTree(CMatrix2D(), 1);
  EXPECT_EQ(p.updates, 0);
  EXPECT_EQ(p.draws, 1);
  p.setXScale(1);
  // A negative y-scale is skipped as well; the draw count does not move.
  p.setYScale(-1);
  p.drawTree(CMatrix2D(), 1);
  EXPECT_EQ(p.draws, 1);
  p.setYScale(1);

  // Alpha 0: the logic pass still runs, the draw hook does not.
  p.setAlpha(0);
  p.updateTree(CMatrix2D(), 1);
  p.drawTree(CMatrix2D(), 1);
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(p.draws, 1);

  // Invisible: neither.
  p.setAlpha(1);
  p.setVisible(false);
  p.updateTree(CMatrix2D(), 1);
  p.drawTree(CMatrix2D(), 1);
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(p.draws, 1);
}

// Only the parent matrix changes between these passes. The flags handed to the hook show which
// kind of change the node saw.
TEST(CDisplayObject, ParentMovesMarkTransformAndLinearChangesMarkContent) {
  CProbe p;
  p.drawTree(CMatrix2D(), 1);
  p.clearConsumedDirty();
  // A pure translation (tx 10, ty 5) reports transform only; the world matrix picks up the offset.
  p.drawTree(CMatrix2D(1, 0, 10, 0, 1, 5), 1);
  EXPECT_EQ(p.lastFlags, std::uint32_t(DIRTY_TRANSFORM));
  EXPECT_FLOAT_EQ(p.getWorldMatrix().tx, 10);
  p.clearConsumedDirty();
  // The parent's linear part now scales by 2, which reports content as well as transform.
  p.drawTree(CMatrix2D(2, 0, 10, 0, 2, 5), 1);
  EXPECT_EQ(p.lastFlags, std::uint32_t(DIRTY_TRANSFORM | DIRTY_CONTENT));
  // Bits set by a setter stay until a traversal consumed them.
  p.clearConsumedDirty();
  p.setAlpha(0.5f);
  p.clearConsumedDirty();
  EXPECT_EQ(p.getDirty(), std::uint32_t(DIRTY_ALPHA));
}

// The probe is 10 x 4 at (5, 6). Its edges are inclusive: right 5 + 10 - 1 = 14, bottom 6 + 4 - 1
// = 9.
TEST(CDisplayObject, BoundsAndPolygonFollowTheTransform) {
  CProbe p;
  p.m_w = 10, p.m_h = 4;
  p.setX(5);
  p.setY(6);
  TRect<float> r;
  p.expandBounds(r, CMatrix2D(), false);
  EXPECT_EQ(r, TRect<float>::fromEdges(5, 6, 14, 9));
  std::vector<TPolygon> polygons;
  // The polygon is closed, with five points for four corners. Point 2 is the corner opposite point
  // 0, and point 4 repeats point 0.
  p.collectBoundsPolygon(polygons, CMatrix2D(), false);
  ASSERT_EQ(polygons.size(), 1u);
  ASSERT_EQ(polygons[0].size(), 5u);
  EXPECT_EQ(polygons[0][2], TPoint<float>(14, 9));
  EXPECT_EQ(polygons[0][4], polygons[0][0]);
  CProbe empty;
  // A probe of size 0 adds nothing, so r keeps the rectangle from the first probe.
  empty.expandBounds(r, CMatrix2D(), false);
  EXPECT_EQ(r, TRect<float>::fromEdges(5, 6, 14, 9));
}

TEST(CDisplayObject, CloneWithStateCopiesEverything) {
  CDisplayObject o;
  o.setX(3);
  o.setRotate(45);
  o.setColorMultiply(0x123456);
  o.setClip(TRect<float>(1, 1, 2, 2));
  // clone(true) carries the properties and also the current dirty bits. clone(false) starts from
  // defaults, so x reads 0.
  auto copy = o.clone(true);
  EXPECT_EQ(copy->getX(), 3);
  EXPECT_EQ(copy->getRotate(), 45);
  EXPECT_EQ(copy->getColorMultiply(), 0x123456u);
  EXPECT_EQ(copy->getClip(), o.getClip());
  EXPECT_EQ(copy->getDirty(), o.getDirty());
  EXPECT_EQ(o.clone(false)->getX(), 0);
}

// An image layer's clone with state carries its own fields too (mask transition, hits,
// dragging, handlers) besides the display properties; without state it starts afresh.
TEST(CLayer, CloneWithStateCopiesTheImageLayerFields) {
  // Constructed with a null renderer; none of these calls draws anything.
  CLayer layer(nullptr);
  layer.setX(7);
  layer.setMaskTransition(4, 9);
  layer.setClickableThreshold(12);
  layer.setDraggable(true);
  layer.setDragArea(TRect<float>(1, 2, 30, 40));
  layer.setHandler(LAYER_EVENT_CLICK, LayerHandler{{"label", "clicked"}});
  layer.setHandlerEnabled(LAYER_EVENT_DRAG, false);
  // The cast checks that cloning an image layer yields an image layer and not a bare display
  // object.
  auto copy = std::dynamic_pointer_cast<CLayer>(layer.clone(true));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getX(), 7);
  EXPECT_EQ(copy->getMaskTransition(), ILayer::MaskTransition(4, 9));
  EXPECT_EQ(copy->getClickableThreshold(), 12);
  EXPECT_TRUE(copy->getDraggable());
  EXPECT_EQ(copy->getDragArea(), layer.getDragArea());
  EXPECT_EQ(copy->getHandler(LAYER_EVENT_CLICK).find("label")->second, "clicked");
  EXPECT_FALSE(copy->getHandlerEnabled(LAYER_EVENT_DRAG));
  // Only the event that was switched off is copied as disabled; click keeps its default of
  // enabled.
  EXPECT_TRUE(copy->getHandlerEnabled(LAYER_EVENT_CLICK));
  // A clone without state drops threshold, dragging and handlers, back to 0, false and empty.
  auto fresh = std::dynamic_pointer_cast<CLayer>(layer.clone(false));
  EXPECT_EQ(fresh->getClickableThreshold(), 0);
  EXPECT_FALSE(fresh->getDraggable());
  EXPECT_TRUE(fresh->getHandler(LAYER_EVENT_CLICK).empty());
}

TEST(DisplayProperties, TagParametersInEngineUnits) {
  CDisplayObject o;
  // The values are tag text in engine units. Alpha runs 0 to 255, so 128 / 255 = 0.50196. Scales
  // are percent, so 50 becomes 0.5. Text with no leading number, such as "abc", reads as 0.
  applyDisplayProperties(o, {{"left", "12.5px"},
                             {"top", "-3"},
                             {"alpha", "128"},
                             {"xscale", "50"},
                             {"yscale", "abc"},
                             {"rotate", "370"},
                             {"reversex", "1"},
                             {"reversey", "0"},
                             {"clip", "10,20,100,50"},
                             {"layermode", "screen"},
                             {"grayscale", "yes"},
                             {"colormultiply", "0xFF8000"},
                             {"visible", "0"}});
  EXPECT_FLOAT_EQ(o.getX(), 12.5f);
  EXPECT_FLOAT_EQ(o.getY(), -3);
  EXPECT_NEAR(o.getAlpha(), 0.50196f, 1e-5);
  EXPECT_FLOAT_EQ(o.getXScale(), 0.5f);
  EXPECT_FLOAT_EQ(o.getYScale(), 0);
  EXPECT_FLOAT_EQ(o.getRotate(), 10);
  EXPECT_TRUE(o.getReverseX());
  EXPECT_FALSE(o.getReverseY());
  // The clip is x, y, width, height with inclusive edges: 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
  EXPECT_EQ(o.getClip().right, 109);
  EXPECT_EQ(o.getClip().bottom, 69);
  EXPECT_EQ(o.getLayerMode(), LAYER_MODE_SCREEN);
  // "yes" counts as true here, although it has no leading number.
  EXPECT_TRUE(o.getGrayscale());
  EXPECT_EQ(o.getColorMultiply(), 0xFF8000u);
  EXPECT_FALSE(o.getVisible());

  // Clips need exactly four values; unknown layer modes are ignored.
  for (const char* clip : {"1,2,3", "1,2,3,4,5"}) {
    CDisplayObject other;
    applyDisplayProperties(other, {{"clip", clip}, {"layermode", "overlay"}});
    EXPECT_TRUE(other.getClip().isZero()) << clip;
    EXPECT_EQ(other.getLayerMode(), LAYER_MODE_NORMAL);
  }
  // Leading spaces are skipped, then a sign, a decimal and an exponent are read up to the first
  // other character: -4.5e1 = -45. A string that does not start with a number, or is empty, gives
  // 0.
  EXPECT_EQ(parseLeadingNumber("  -4.5e1x"), -45.0f);
  EXPECT_EQ(parseLeadingNumber("x1"), 0.0f);
  EXPECT_EQ(parseLeadingNumber(""), 0.0f);
}

}  // namespace
}  // namespace velmora
