// Layer pointer events in the stage's logic pass: hit testing (topmost first, the
// clickable threshold, transforms), rollover and rollout pairs, a layer appearing under
// a resting pointer, and dragging inside a drag area.
#include "display/LayerEvents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "display/CLayer.h"
#include "display/CStage.h"
#include "render/CGdiRenderer.h"

namespace velmora {
namespace {

// "opaque": 10 x 10 fully opaque; "half": 10 x 10, columns 0-4 alpha 0, 5-9 alpha 200.
bool loadFake(ISurface& s, const std::string& name) {
  if (name != "opaque" && name != "half") return true;
  if (s.createPixels(10, 10, ISurface::FORMAT_ARGB, 0)) return true;
  for (int y = 0; y < 10; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(s.getRow(y));
    for (int x = 0; x < 10; ++x) {
      const std::uint32_t alpha = name == "opaque" ? 255u : x >= 5 ? 200u : 0u;
      row[x] = (alpha << 24) | 0x336699u;
    }
  }
  return false;
}

struct Event {
  int kind;
  std::string label;
  bool operator==(const Event& o) const { return kind == o.kind && label == o.label; }
};

struct EventFixture {
  std::unique_ptr<CStage> stage;
  TLayerPointer pointer;
  std::vector<Event> events;

  // The game is 100 x 100; a window of another size scales and centres it.
  explicit EventFixture(int windowWidth = 100, int windowHeight = 100) {
    CStage::TSettings settings;
    settings.width = 100;
    settings.height = 100;
    stage = std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(windowWidth, windowHeight),
                                     loadFake);
    stage->setLayerEvents([this] { return pointer; },
                          [this](int kind, const LayerHandler& h) {
                            events.push_back({kind, h.at("label")});
                          });
  }

  std::shared_ptr<CVelmoraLayer> addImage(const std::string& id, const std::string& file, float x, float y) {
    auto& renderer = stage->getRenderer();
    auto node = std::make_shared<CVelmoraLayer>(renderer, createImageLayer(renderer));
    node->setSurface(stage->getSurfaceManager().bindSurface(file));
    node->setX(x);
    node->setY(y);
    stage->getRoot()->setLayer(id, node);
    stage->getRoot()->commit();
    return node;
  }

  static void handle(CVelmoraLayer& node, int kind, const std::string& label) {
    node.setHandler(kind, LayerHandler{{"label", label}});
  }

  // One frame: the pointer at (x, y) with the given button answers.
  void frame(float x, float y, bool decide = false, bool down = false, bool downEdge = false) {
    pointer.position = TPoint<float>(x, y);
    pointer.leftDecide = decide;
    pointer.leftDown = down;
    pointer.leftDownEdge = downEdge;
    stage->updateFrame();
    stage->drawFrame();
  }
  void click(float x, float y) { frame(x, y, true, false, false); }
  std::vector<Event> take() { return std::exchange(events, {}); }
};

TEST(LayerEvents, TopmostLayerSeesTheClickFirst) {
  EventFixture f;
  auto lower = f.addImage("1", "opaque", 10, 10);
  auto upper = f.addImage("2", "opaque", 15, 15);
  EventFixture::handle(*lower, LAYER_EVENT_CLICK, "lower");
  EventFixture::handle(*upper, LAYER_EVENT_CLICK, "upper");
  f.click(17, 17);  // both
  EXPECT_EQ(f.take(), (std::vector<Event>{{LAYER_EVENT_CLICK, "upper"}, {LAYER_EVENT_CLICK, "lower"}}));
  f.click(11, 11);  // lower only
  EXPECT_EQ(f.take(), (std::vector<Event>{{LAYER_EVENT_CLICK, "lower"}}));
  f.frame(17, 17);  // no decide, no click
  EXPECT_TRUE(f.take().empty());
  f.click(30, 30);  // nothing there
  EXPECT_TRUE(f.take().empty());
}

TEST(LayerEvents, PointerInGameCoordinatesHitsInAScaledWindow) {
  // 200 x 150 window: scale 1.5, the game centred with bars of 25 pixels left and right.
  EventFixture f(200, 150);
  auto node = f.addImage("b", "opaque", 40, 40);
  EventFixture::handle(*node, LAYER_EVENT_CLICK, "b");
  f.click(45, 45);
  EXPECT_EQ(f.take().size(), 1u);
  f.click(49, 40);  // the last column
  EXPECT_EQ(f.take().size(), 1u);
  f.click(39, 45);  // just left of it
  EXPECT_TRUE(f.take().empty());
  f.click(75, 75);  // where the layer would be if the window pixels were taken as game points
  EXPECT_TRUE(f.take().empty());
}

TEST(LayerEvents, ClickableThresholdIgnoresTransparentPixels) {
  EventFixture f;
  auto node = f.addImage("b", "half", 0, 0);
  EventFixture::handle(*node, LAYER_EVENT_CLICK, "b");
  f.click(2, 2);  // alpha 0, but no threshold: the rectangle counts
  EXPECT_EQ(f.take().size(), 1u);
  node->setClickableThreshold(128);
  f.click(2, 2);
  EXPECT_TRUE(f.take().empty());
  f.click(7, 2);  // alpha 200
  EXPECT_EQ(f.take().size(), 1u);
  node->setClickableThreshold(201);
  f.click(7, 2);
  EXPECT_TRUE(f.take().empty());
}

TEST(LayerEvents, HitTestFollowsTheLayerTransform) {
  EventFixture f;
  auto node = f.addImage("b", "opaque", 20, 20);
  node->setXScale(2);
  node->setYScale(2);
  EventFixture::handle(*node, LAYER_EVENT_CLICK, "b");
  f.click(38, 38);  // inside the scaled 20 x 20 square
  EXPECT_EQ(f.take().size(), 1u);
  f.click(40, 40);  // just outside
  EXPECT_TRUE(f.take().empty());
  node->setVisible(false);
  f.click(25, 25);
  EXPECT_TRUE(f.take().empty());
}

TEST(LayerEvents, RolloverAndRolloutComeInPairs) {
  EventFixture f;
  auto node = f.addImage("b", "opaque", 10, 10);
  EventFixture::handle(*node, LAYER_EVENT_ROLLOVER, "over");
  EventFixture::handle(*node, LAYER_EVENT_ROLLOUT, "out");
  f.frame(0, 0);
  f.frame(12, 12);
  f.frame(13, 13);  // still inside: nothing new
  f.frame(50, 50);
  f.frame(60, 60);
  f.frame(15, 15);
  EXPECT_EQ(f.take(), (std::vector<Event>{{LAYER_EVENT_ROLLOVER, "over"},
                                          {LAYER_EVENT_ROLLOUT, "out"},
                                          {LAYER_EVENT_ROLLOVER, "over"}}));
  node->setHandlerEnabled(LAYER_EVENT_ROLLOUT, false);
  f.frame(50, 50);
  EXPECT_TRUE(f.take().empty());
  node->setHandlerEnabled(LAYER_EVENT_ROLLOUT, true);
  f.frame(15, 15);
  f.frame(50, 50);
  EXPECT_EQ(f.take(), (std::vector<Event>{{LAYER_EVENT_ROLLOVER, "over"}, {LAYER_EVENT_ROLLOUT, "out"}}));
}

TEST(LayerEvents, LayerAppearingUnderTheRestingPointerReportsOnlyTheRollout) {
  EventFixture f;
  auto node = f.addImage("b", "opaque", 10, 10);
  node->setVisible(false);
  EventFixture::handle(*node, LAYER_EVENT_ROLLOVER, "over");
  EventFixture::handle(*node, LAYER_EVENT_ROLLOUT, "out");
  f.frame(12, 12);
  node->setVisible(true);
  f.frame(12, 12);
  f.frame(12, 12);
  EXPECT_TRUE(f.take().empty());
  f.frame(50, 50);
  EXPECT_EQ(f.take(), (std::vector<Event>{{LAYER_EVENT_ROLLOUT, "out"}}));
}

// A rollover handler that edits its own button and flips (a new page object) must not
// see the resting pointer enter again on every following frame.
TEST(LayerEvents, CommittedBackPageKeepsThePointerState) {
  EventFixture f;
  auto node = f.addImage("b", "opaque", 10, 10);
  EventFixture::handle(*node, LAYER_EVENT_ROLLOVER, "over");
  f.frame(12, 12);
  EXPECT_EQ(f.take(), (std::vector<Event>{{LAYER_EVENT_ROLLOVER, "over"}}));
  node->getBackPage()->setAlpha(0.5f);
  f.stage->getRoot()->commit();
  f.frame(12, 12);
  f.frame(12, 12);
  EXPECT_TRUE(f.take().empty());
}

TEST(LayerEvents, RolloutInstalledAloneUnderThePointerStartsFromThePointer) {
  EventFixture f;
  auto node = f.addImage("b", "opaque", 10, 10);
  f.frame(12, 12);
  EventFixture::handle(*node, LAYER_EVENT_ROLLOUT, "out");
  f.frame(12, 12);
  EXPECT_TRUE(f.take().empty());
  f.frame(50, 50);
  EXPECT_EQ(f.take(), (std::vector<Event>{{LAYER_EVENT_ROLLOUT, "out"}}));
}

TEST(LayerEvents, DragMovesTheLayerInsideTheDragArea) {
  EventFixture f;
  auto node = f.addImage("b", "opaque", 10, 10);
  node->setDraggable(true);
  node->setDragArea(TRect<float>(0, 0, 50, 40));  // x 0-49, y 0-39
  EventFixture::handle(*node, LAYER_EVENT_CLICK, "click");
  EventFixture::handle(*node, LAYER_EVENT_DRAGIN, "in");
  EventFixture::handle(*node, LAYER_EVENT_DRAG, "drag");
  EventFixture::handle(*node, LAYER_EVENT_DRAGOUT, "out");
  f.frame(12, 12, false, true, true);  // press on the layer
  f.frame(22, 17, false, true);        // move by (10, 5)
  EXPECT_EQ(node->getX(), 20);
  EXPECT_EQ(node->getY(), 15);
  f.frame(95, -30, false, true);  // far outside: clamped to the area
  EXPECT_EQ(node->getX(), 49);
  EXPECT_EQ(node->getY(), 0);
  f.frame(95, -30, true, false);  // release (a decide, but draggable layers take no click)
  f.frame(40, 40);                // no drag runs any more
  EXPECT_EQ(node->getX(), 49);
  EXPECT_EQ(f.take(), (std::vector<Event>{{LAYER_EVENT_DRAGIN, "in"},
                                          {LAYER_EVENT_DRAG, "drag"},
                                          {LAYER_EVENT_DRAG, "drag"},
                                          {LAYER_EVENT_DRAGOUT, "out"}}));
  f.frame(60, 60, false, true, true);  // press outside the layer: no drag
  f.frame(70, 70, false, true);
  EXPECT_TRUE(f.take().empty());
  EXPECT_EQ(node->getX(), 49);
}

// A tag edited the node's back page before the drag: the flip that shows that page
// keeps the place the player dragged the layer to.
TEST(LayerEvents, DraggedPlaceSurvivesTheCommitOfAnEditedBackPage) {
  EventFixture f;
  auto node = f.addImage("b", "opaque", 10, 10);
  node->setDraggable(true);
  node->getBackPage()->setAlpha(0.5f);
  f.frame(12, 12, false, true, true);
  f.frame(22, 17, false, true);
  f.frame(22, 17);
  f.stage->getRoot()->commit();
  EXPECT_EQ(node->getX(), 20);
  EXPECT_EQ(node->getY(), 15);
  EXPECT_EQ(node->getAlpha(), 0.5f);
}

TEST(LayerEvents, NoEventsWithoutASink) {
  EventFixture f;
  auto node = f.addImage("b", "opaque", 10, 10);
  EventFixture::handle(*node, LAYER_EVENT_CLICK, "b");
  f.stage->setLayerEvents(nullptr, nullptr);
  f.click(12, 12);
  EXPECT_TRUE(f.take().empty());
}

}  // namespace
}  // namespace velmora
