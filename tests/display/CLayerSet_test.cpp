// The layer tree: dotted paths, child order, fore and back pages with copy on write,
// commits, forwarding to both pages, and the image layer's state.
#include "display/CLayerSet.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/CLayer.h"
#include "display/CVelmoraLayer.h"
#include "render/CGdiRenderer.h"

namespace velmora {
namespace {

// A node with no renderer and no display object acts as a group.
std::shared_ptr<CVelmoraLayer> group() {
  return std::make_shared<CVelmoraLayer>(nullptr);
}

std::vector<std::string> names(const CLayerSet::ChildMap& map) {
  std::vector<std::string> out;
  for (const auto& entry : map) out.push_back(entry.first);
  return out;
}

TEST(CLayerSet, ChildOrderIsNumericForNumbersThenByteWise) {
  CLayerSet::ChildMap map;
  for (const char* name : {"10", "9a", "9", "b", "-2", "a", "ab", "007", ""}) map[name] = nullptr;
  // Names that read as integers sort first by value, and the empty name sits with them as 0. The
  // rest follow in byte order, so "9a" comes after "10".
  EXPECT_EQ(names(map), (std::vector<std::string>{"-2", "", "007", "9", "10", "9a", "a", "ab", "b"}));
  map["7"] = nullptr;   // same key as 007
  map["-0"] = nullptr;  // same key as the empty name
  // "7" and "007" have equal values, and so do "-0" and the empty name. They replace existing
  // entries, so the count stays 9.
  EXPECT_EQ(map.size(), 9u);
  // Very long numbers compare exactly rather than overflowing.
  CLayerSet::NameLess less;
  // Digit strings are compared by length and digits, so values past any integer type still order
  // correctly.
  EXPECT_TRUE(less("99999999999999999999", "100000000000000000000"));
  EXPECT_TRUE(less("-100000000000000000000", "-99999999999999999999"));
}

TEST(CLayerSet, SetLayerCreatesGroupsAndFindLayerFollowsPaths) {
  auto root = group();
  auto leaf = group();
  // The missing groups "a" and "a.b" are created on the way down.
  root->setLayer("a.b.c", leaf);
  ASSERT_NE(root->findLayer("a"), nullptr);
  ASSERT_NE(root->findLayer("a.b"), nullptr);
  EXPECT_EQ(root->findLayer("a.b.c"), leaf);
  EXPECT_EQ(root->findLayer("a")->getKind(), CLayerSet::KIND_GROUP);
  EXPECT_NE(std::dynamic_pointer_cast<CVelmoraLayer>(root->findLayer("a.b")), nullptr);
  EXPECT_EQ(root->findLayer("a.x"), nullptr);
  EXPECT_EQ(root->findLayer(""), nullptr);

  // Paths through a non-group node find nothing and change nothing.
  auto object = std::make_shared<CVelmoraLayer>(nullptr, std::make_shared<CDisplayObject>());
  root->setLayer("obj", object);
  EXPECT_EQ(root->findLayer("obj.x"), nullptr);
  root->setLayer("obj.x", group());
  EXPECT_EQ(root->findLayer("obj.x"), nullptr);
  // Removing through a missing group creates nothing.
  root->setLayer("missing.x", nullptr);
  EXPECT_EQ(root->findLayer("missing"), nullptr);

  std::map<std::string, std::shared_ptr<CLayerSet>> all;
  // Gathers every node under the starting path, keyed by full dotted id. "obj" is listed, but
  // nothing below it.
  root->collectLayers("", all, "");
  std::vector<std::string> ids;
  for (const auto& entry : all) ids.push_back(entry.first);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "a.b", "a.b.c", "obj"}));
  all.clear();
  // Starting from "a.b" collects that node and its child, but not "a".
  root->collectLayers("a.b", all, "");
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all.count("a.b.c"), 1u);
}

TEST(CLayerSet, BackPageEditsAreInvisibleUntilCommit) {
  auto root = group();
  auto node = group();
  root->setLayer("bg", node);
  root->commit();
  // A commit with no edits leaves no back page.
  EXPECT_FALSE(node->hasBackPage());

  // The first getBackPage call makes a copy, so the edit does not reach the fore page until the
  // next commit.
  node->getBackPage()->setX(50);
  EXPECT_TRUE(node->hasBackPage());
  EXPECT_EQ(node->getX(), 0);
  EXPECT_EQ(node->getBackPage()->getX(), 50);

  // Node-level setters (tweens) move both pages alike.
  node->setY(7);
  EXPECT_EQ(node->getY(), 7);
  EXPECT_EQ(node->getBackPage()->getY(), 7);

  // The commit swaps the back page in: x 50 becomes visible and y 7 is kept.
  root->commit();
  EXPECT_FALSE(node->hasBackPage());
  EXPECT_EQ(node->getX(), 50);
  EXPECT_EQ(node->getY(), 7);
}

TEST(CLayerSet, DeletedAndRecreatedNodeShowsTheOldOneUntilCommit) {
  auto root = group();
  auto oldNode = group();
  root->setLayer("bg", oldNode);
  root->commit();
  root->setLayer("bg", nullptr);
  auto newNode = group();
  root->setLayer("bg", newNode);
  EXPECT_EQ(root->getForeChildren().at("bg"), oldNode);
  EXPECT_EQ(root->getBackChildren().at("bg"), newNode);
  // Lookups go through the back children, so scripts see the new node at once.
  EXPECT_EQ(root->findLayer("bg"), newNode);
  root->commit();
  EXPECT_EQ(root->getForeChildren().at("bg"), newNode);
  // After a commit both sides are the same map object again, until the next edit copies it.
  EXPECT_EQ(&root->getForeChildren(), &root->getBackChildren());
}

// A display object that logs its draws into a shared list.
class CRecorder : public CDisplayObject {
 public:
  CRecorder(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
  // A copy's name gains a prime, so draws of back page copies can be told apart in the log.
  std::shared_ptr<IDisplayObject> clone(bool copyState) const override {
    auto copy = std::make_shared<CRecorder>(m_name + "'", m_log);
    if (copyState) copy->copyStateFrom(*this);
    return copy;
  }
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t) override {
    // Logs name@tx/alpha-percent, for example "x@100/50" for x drawn at tx 100 with alpha 0.5.
    m_log->push_back(m_name + "@" + std::to_string(int(world.tx)) + "/" + std::to_string(int(alpha * 100)));
  }

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
};

TEST(CLayerSet, DrawPassVisitsChildrenInOrderWithComposedMatrixAndAlpha) {
  std::vector<std::string> log;
  auto root = group();
  for (const char* name : {"10", "9a", "9"})
    root->setLayer(name, std::make_shared<CVelmoraLayer>(nullptr, std::make_shared<CRecorder>(name, &log)));
  auto g = group();
  root->setLayer("0", g);
  g->setLayer("x", std::make_shared<CVelmoraLayer>(nullptr, std::make_shared<CRecorder>("x", &log)));
  root->commit();
  g->setX(100);
  g->setAlpha(0.5f);
  root->drawTree(CMatrix2D(), 1.0f);
  // "0" sorts first, so its child "x" draws first, with the group's offset and alpha composed in.
  // Then 9, 10 and 9a follow in name order.
  EXPECT_EQ(log, (std::vector<std::string>{"x@100/50", "9@0/100", "10@0/100", "9a@0/100"}));

  // The back page pass draws the back pages of every node.
  log.clear();
  // This creates the copy "9'" as the back page of "9" and moves it to x 3. "9" is the second node
  // drawn, so its entry is log[1].
  root->findLayer("9")->getBackPage()->setX(3);
  root->drawBackPage(CMatrix2D(), 1.0f);
  EXPECT_EQ(log[1], "9'@3/100");
}

TEST(CLayerSet, ImageNodesForwardLayerStateToBothPages) {
  auto renderer = CGdiRenderer::create();
  auto surface = renderer->createSurface();
  surface->createPixels(128, 32, ISurface::FORMAT_ARGB, 0);
  auto node = std::make_shared<CVelmoraLayer>(renderer, createImageLayer(renderer));
  node->setSurface(surface);
  node->getBackPage();
  // Set after the back page exists, the threshold still reaches both pages, and the back page
  // shares the fore page's surface.
  node->setClickableThreshold(7);
  EXPECT_EQ(node->getClickableThreshold(), 7);
  auto back = std::dynamic_pointer_cast<ILayer>(node->getBackPage());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getClickableThreshold(), 7);
  EXPECT_EQ(back->getSurface(), surface);

  // Group nodes pass handler switches down to every image node below them.
  auto root = group();
  root->setLayer("g.img", node);
  // The switch travels from the root through group "g" to the image node and its back page. It
  // affects the click event only, and the root itself has no surface.
  root->setHandlerEnabled(LAYER_EVENT_CLICK, false);
  EXPECT_FALSE(node->getHandlerEnabled(LAYER_EVENT_CLICK));
  EXPECT_FALSE(back->getHandlerEnabled(LAYER_EVENT_CLICK));
  EXPECT_TRUE(node->getHandlerEnabled(LAYER_EVENT_DRAG));
  EXPECT_EQ(root->getSurface(), nullptr);
}

TEST(CLayerSet, DestroyedNodesHandTheirSurfacesBack) {
  auto renderer = CGdiRenderer::create();
  std::vector<std::shared_ptr<ISurface>> released;
  auto surface = renderer->createSurface();
  surface->createPixels(4, 4, ISurface::FORMAT_ARGB, 0);
  {
    auto node =
        std::make_shared<CVelmoraLayer>(renderer, createImageLayer(renderer),
                                        [&](const std::shared_ptr<ISurface>& s) { released.push_back(s); });
    node->setSurface(surface);
    // When the node is destroyed, each page returns the shared surface, so the callback sees it
    // twice.
    node->getBackPage();  // two pages share the surface: released once per page
  }
  EXPECT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0], surface);
}

TEST(CLayer, ClipSelectsTheShownPartAndHitTestsUseIt) {
  auto renderer = CGdiRenderer::create();
  auto surface = renderer->createSurface();
  surface->createPixels(128, 32, ISurface::FORMAT_ARGB, 0);
  // Four bytes per pixel with alpha at offset 3, so this byte is the alpha of pixel 32 in row 0.
  surface->getRow(0)[32 * 4 + 3] = 200;  // surface pixel (32, 0) has alpha 200
  CLayer layer(renderer);
  layer.setSurface(surface);
  // The clip is x, y, width, height, so the layer shows surface columns 32 to 63 and measures 32 x
  // 32.
  layer.setClip(TRect<float>(32, 0, 32, 32));
  EXPECT_EQ(layer.getWidth(), 32);
  EXPECT_EQ(layer.getHeight(), 32);
  layer.setX(10);
  layer.updateTree(CMatrix2D(), 1);
  // At x 10, world x 10 shows clip column 0, which is surface pixel 32. x 9 lies left of the
  // layer, and 42 = 10 + 32 is the first column past it.
  EXPECT_TRUE(layer.hitTest(10, 0));
  EXPECT_FALSE(layer.hitTest(9, 0));
  EXPECT_FALSE(layer.hitTest(42, 0));
  // A threshold of 1 leaves the alpha-200 pixel clickable and the transparent one next to it not.
  // A threshold of 201 rejects even the pixel with alpha 200.
  layer.setClickableThreshold(1);
  EXPECT_TRUE(layer.hitTest(10, 0));   // alpha 200
  EXPECT_FALSE(layer.hitTest(11, 0));  // fully transparent
  layer.setClickableThreshold(201);
  EXPECT_FALSE(layer.hitTest(10, 0));
}

TEST(CLayer, MasksMustMatchTheSurface) {
  auto renderer = CGdiRenderer::create();
  auto make = [&](int w, int h, int format) {
    auto s = renderer->createSurface();
    s->createPixels(w, h, format, 0);
    return s;
  };
  CLayer layer(renderer);
  // A mask is accepted only as a grey surface of the same size as an existing surface. A missing
  // surface, a size of 8 x 4 or the ARGB format each leave the mask empty.
  layer.setMask(make(8, 8, ISurface::FORMAT_GREY));
  EXPECT_EQ(layer.getMask(), nullptr);  // no surface yet
  layer.setSurface(make(8, 8, ISurface::FORMAT_RGB));
  layer.setMask(make(8, 4, ISurface::FORMAT_GREY));
  EXPECT_EQ(layer.getMask(), nullptr);
  layer.setMask(make(8, 8, ISurface::FORMAT_ARGB));
  EXPECT_EQ(layer.getMask(), nullptr);
  auto mask = make(8, 8, ISurface::FORMAT_GREY);
  layer.setMask(mask);
  EXPECT_EQ(layer.getMask(), mask);
  layer.setSurface(make(8, 8, ISurface::FORMAT_RGB));
  EXPECT_EQ(layer.getMask(), nullptr);  // a new surface drops the mask
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Builds a committed-ready image node: a 4 x 4 solid surface at the given x.
std::shared_ptr<CVelmoraLayer> imageNode(const std::shared_ptr<CGdiRenderer>& renderer, std::uint32_t colour,
                                         float x) {
  auto surface = renderer->createSurface();
  surface->createPixels(4, 4, ISurface::FORMAT_RGB, 0);
  surface->fill(colour);
  auto node = std::make_shared<CVelmoraLayer>(renderer, createImageLayer(renderer));
  node->setSurface(surface);
  node->setX(x);
  return node;
}

TEST(CLayerSet, IntermediateRenderingAppliesTheGroupAlphaOnce) {
  for (bool intermediate : {false, true}) {
    auto renderer = CGdiRenderer::create();
    // initialize returns false on success here.
    ASSERT_FALSE(renderer->initialize(std::make_shared<CHeadlessWindow>(8, 4)));
    auto root = std::make_shared<CVelmoraLayer>(renderer);
    auto g = std::make_shared<CVelmoraLayer>(renderer);
    root->setLayer("g", g);
    // Red covers x 0 to 3 and blue covers x 2 to 5, so column 3 lies under both.
    g->setLayer("1", imageNode(renderer, 0xFFFF0000u, 0));
    g->setLayer("2", imageNode(renderer, 0xFF0000FFu, 2));
    root->commit();
    g->setAlpha(0.5f);
    g->setIntermediateRender(intermediate);
    root->drawTree(CMatrix2D(), 1.0f);
    root->clearConsumedDirty();
    // Half of red, then (directly) half of blue over it, or half of the composed group.
    const std::uint32_t overlap = renderer->getPixel(TPoint<int>(3, 1));
    if (intermediate) {
      // 0 + (255 * (128 * 255 >> 8) >> 8) = 126 blue; red hidden by blue inside the group.
      EXPECT_EQ(overlap & 0xFFFFFFu, 0x00007Eu);
      ASSERT_NE(g->getIntermediateSurface(), nullptr);
      // The intermediate surface spans the union of the children, x 0 to 5, which is 6 pixels
      // wide.
      EXPECT_EQ(g->getIntermediateSurface()->getWidth(), 6);
    } else {
      EXPECT_EQ(overlap & 0xFFFFFFu, 0x3F007Fu);  // red 127 then halved toward 0: 127 - 64 = 63
    }
    EXPECT_EQ(renderer->getPixel(TPoint<int>(7, 1)), 0u);  // outside both children
  }
}

// Once the intermediate picture is drawn, it is reused until a dirty bit below the group says
// otherwise.
TEST(CLayerSet, IntermediateSurfaceIsRedrawnOnlyWhenSomethingBelowChanged) {
  auto renderer = CGdiRenderer::create();
  ASSERT_FALSE(renderer->initialize(std::make_shared<CHeadlessWindow>(8, 4)));
  auto root = std::make_shared<CVelmoraLayer>(renderer);
  auto g = std::make_shared<CVelmoraLayer>(renderer);
  root->setLayer("g", g);
  auto child = imageNode(renderer, 0xFFFF0000u, 0);
  g->setLayer("1", child);
  root->commit();
  g->setIntermediateRender(true);
  root->drawTree(CMatrix2D(), 1.0f);
  root->clearConsumedDirty();
  auto surface = g->getIntermediateSurface();
  // Paint over the intermediate picture behind the tree's back: an undirtied frame keeps it.
  surface->fill(0xFF00FF00u);
  // (The group is an alpha source at full alpha: 0 + (255 * 255 >> 8) = 254 green.)
  root->drawTree(CMatrix2D(), 1.0f);
  root->clearConsumedDirty();
  EXPECT_EQ(renderer->getPixel(TPoint<int>(1, 1)) & 0xFFFFFFu, 0x00FE00u);
  // Both setters repeat the stored values, so nothing is dirtied and the green picture stays.
  child->setAlpha(1.0f);  // unchanged values: still clean
  child->setY(0.0f);
  root->drawTree(CMatrix2D(), 1.0f);
  EXPECT_EQ(renderer->getPixel(TPoint<int>(1, 1)) & 0xFFFFFFu, 0x00FE00u);
  // This colour multiply is a real content change below the group. It forces a redraw of the
  // group, and red under a blue-only multiplier gives black.
  child->setColorMultiply(0x0000FF);  // a real change below: the group is rendered again
  root->drawTree(CMatrix2D(), 1.0f);
  EXPECT_EQ(renderer->getPixel(TPoint<int>(1, 1)) & 0xFFFFFFu, 0u);  // red times blue-only multiplier
}

}  // namespace
}  // namespace velmora
