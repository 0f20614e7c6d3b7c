// The stage: screen layout (scale, offsets, side bars, "SideCut"), the frame draw
// through the layer tree, transitions onto the back page, power saving and capture.
#include "display/CStage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/CLayer.h"
#include "render/CGdiRenderer.h"
#include "render/CSurface.h"

namespace velmora {
namespace {

// Images by name: "red", "blue" (4 x 4 opaque), "side" (2 x 1: green, white).
bool loadFake(ISurface& s, const std::string& name) {
  if (name == "side") {
    if (s.createPixels(2, 1, ISurface::FORMAT_RGB, 0)) return true;
    const std::uint32_t pixels[2] = {0xFF00FF00u, 0xFFFFFFFFu};
    std::memcpy(s.getRow(0), pixels, 8);
    return false;
  }
  std::uint32_t colour = name == "red" ? 0xFFFF0000u : name == "blue" ? 0xFF0000FFu : 0;
  if (colour == 0 || s.createPixels(4, 4, ISurface::FORMAT_RGB, 0)) return true;
  s.fill(colour);
  return false;
}

struct StageFixture {
  std::shared_ptr<CHeadlessWindow> window;
  std::unique_ptr<CStage> stage;

  StageFixture(int windowW, int windowH, int gameW, int gameH, bool sideCut = false, std::string side = "",
               bool powerSaving = false) {
    window = std::make_shared<CHeadlessWindow>(windowW, windowH);
    CStage::TSettings settings;
    settings.width = gameW;
    settings.height = gameH;
    settings.sideCut = sideCut;
    settings.sidePicture = std::move(side);
    settings.powerSaving = powerSaving;
    stage = std::make_unique<CStage>(settings, window, loadFake);
  }

  // An image node bound through the surface manager, on the back page of the root.
  std::shared_ptr<CVelmoraLayer> addImage(const std::string& id, const std::string& file, float x, float y) {
    auto& renderer = stage->getRenderer();
    auto manager = &stage->getSurfaceManager();
    auto node = std::make_shared<CVelmoraLayer>(
        renderer, createImageLayer(renderer),
        [manager](const std::shared_ptr<ISurface>& s) { manager->unbindSurface(s); });
    node->setSurface(stage->getSurfaceManager().bindSurface(file));
    node->setX(x);
    node->setY(y);
    stage->getRoot()->setLayer(id, node);
    return node;
  }

  std::uint32_t pixel(int x, int y) {
    CSurface shot;
    EXPECT_FALSE(stage->captureFrame(shot));
    return shot.getPixel(TPoint<int>(x, y));
  }
};

TEST(CStage, SameSizeNeedsNoLayout) {
  StageFixture f(64, 48, 64, 48);
  ASSERT_TRUE(f.stage->isValid());
  EXPECT_TRUE(f.stage->isSoftwareRendering());
  EXPECT_FALSE(f.stage->getScreenMatrix().differs(CMatrix2D()));
  EXPECT_FALSE(f.stage->getSideLayer(0)->getVisible());
  EXPECT_EQ(f.stage->getInputScale(), 1.0f);
}

TEST(CStage, WiderWindowGetsSideBarsAndCentresTheGame) {
  StageFixture f(100, 40, 40, 20);  // sx 2.5, sy 2: factor 2, bars left and right
  EXPECT_EQ(f.stage->getScreenScale(), 2.0f);
  EXPECT_EQ(f.stage->getScreenOffset(), TPoint<float>(10, 0));
  EXPECT_EQ(f.stage->getInputScale(), 0.5f);
  auto bar = f.stage->getSideLayer(0)->getSurface();
  EXPECT_EQ(bar->getWidth(), 10);
  EXPECT_EQ(bar->getHeight(), 40);
  EXPECT_EQ(f.stage->getSideLayer(1)->getX(), 90);
  EXPECT_TRUE(f.stage->getSideLayer(1)->getVisible());

  f.addImage("bg", "red", 1, 2);
  f.stage->getRoot()->commit();
  f.stage->drawFrame();
  EXPECT_EQ(f.pixel(12, 4), 0xFFFF0000u);  // game (1, 2) -> window (12, 4)
  EXPECT_EQ(f.pixel(19, 11), 0xFFFF0000u);
  EXPECT_EQ(f.pixel(20, 4), 0u);            // right of the 8-pixel wide image
  EXPECT_EQ(f.pixel(5, 5), 0xFF000000u);    // left bar
  EXPECT_EQ(f.pixel(95, 39), 0xFF000000u);  // right bar
}

TEST(CStage, TallerWindowGetsBarsAboveAndBelow) {
  StageFixture f(40, 50, 40, 20, false, "side");  // sx 1, sy 2.5: bars of 15 rows
  EXPECT_EQ(f.stage->getScreenOffset(), TPoint<float>(0, 15));
  EXPECT_EQ(f.stage->getSideLayer(1)->getY(), 35);
  f.stage->drawFrame();
  // The side picture is tiled into the bars from their top-left corner.
  EXPECT_EQ(f.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(f.pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(f.pixel(2, 36), 0xFF00FF00u);
}

TEST(CStage, SideCutFillsTheWindowAndCutsTheOverflow) {
  StageFixture f(100, 40, 40, 20, true);  // factor 2.5: 50 rows tall, 5 cut above and below
  EXPECT_EQ(f.stage->getScreenScale(), 2.5f);
  EXPECT_EQ(f.stage->getScreenOffset(), TPoint<float>(0, -5));
  EXPECT_FALSE(f.stage->getSideLayer(0)->getVisible());
  StageFixture same(80, 40, 40, 20);  // equal factors: no offset, no bars
  EXPECT_EQ(same.stage->getScreenOffset(), TPoint<float>(0, 0));
  EXPECT_FALSE(same.stage->getSideLayer(0)->getVisible());
}

TEST(CStage, WindowChangeRecomputesTheLayout) {
  StageFixture f(40, 20, 40, 20);
  f.window->resize(80, 40);
  f.stage->windowChanged();
  EXPECT_EQ(f.stage->getScreenScale(), 2.0f);
  EXPECT_EQ(f.stage->getRenderer()->getScreenWidth(), 80);
}

TEST(CStage, CrossFadeShowsTheBackPageOverTheForePage) {
  StageFixture f(16, 16, 16, 16);
  f.addImage("bg", "red", 0, 0);
  f.stage->getRoot()->commit();
  f.stage->drawFrame();
  ASSERT_EQ(f.pixel(1, 1), 0xFFFF0000u);

  auto next = f.addImage("bg", "blue", 0, 0);  // replaces bg on the back page
  f.stage->drawFrame();
  EXPECT_EQ(f.pixel(1, 1), 0xFFFF0000u);  // invisible until the transition
  f.stage->setTransitionState(CStage::TRANSITION_CROSSFADE);
  f.stage->getTransitionLayer()->setAlpha(0.5f);
  f.stage->drawFrame();
  // red moves half-way to blue: 255 + (128 * -255 >> 8) = 127, 0 + (128 * 255 >> 8) = 127.
  EXPECT_EQ(f.pixel(1, 1), 0xFF7F007Fu);
  EXPECT_EQ(f.pixel(8, 8), 0u);  // nothing on either page here
  f.stage->commit();
  f.stage->drawFrame();
  EXPECT_EQ(f.pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(f.stage->getTransitionState(), CStage::TRANSITION_NONE);
}

TEST(CStage, RuleTransitionRevealsDarkRuleValuesFirst) {
  StageFixture f(4, 1, 4, 1);
  f.addImage("bg", "red", 0, 0);
  f.stage->getRoot()->commit();
  f.addImage("bg", "blue", 0, -1);  // covers row 0 with blue on the back page
  auto rule = std::make_shared<CSurface>();
  rule->createPixels(4, 1, ISurface::FORMAT_GREY, 0);
  for (int x = 0; x < 4; ++x) rule->getRow(0)[x] = std::uint8_t(x * 64);
  f.stage->setRuleSurface(rule);
  f.stage->setTransitionState(CStage::TRANSITION_RULE);
  f.stage->setRuleTransition(0, 100);  // values up to 100 revealed
  f.stage->drawFrame();
  // Revealed pixels are an alpha source at full alpha: 0 + (255 * 255 >> 8) = 254 blue.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(f.pixel(x, 0), x * 64 <= 100 ? 0xFF0000FEu : 0xFFFF0000u) << x;
  f.stage->commit();
  EXPECT_EQ(f.stage->getTransitionLayer()->getMask(), nullptr);
}

TEST(CStage, PowerSavingSkipsFramesWithNothingDirty) {
  StageFixture f(8, 8, 8, 8, false, "", true);
  auto node = f.addImage("a", "red", 0, 0);
  f.stage->getRoot()->commit();
  f.stage->drawFrame();
  f.stage->drawFrame();
  const int drawn = f.stage->getDrawnFrames();
  f.stage->drawFrame();
  EXPECT_EQ(f.stage->getDrawnFrames(), drawn);
  node->setX(2);
  f.stage->drawFrame();
  EXPECT_EQ(f.stage->getDrawnFrames(), drawn + 1);
  EXPECT_EQ(f.pixel(2, 0), 0xFFFF0000u);
  EXPECT_EQ(f.pixel(0, 0), 0u);  // the moved layer left its old place
}

TEST(CStage, DestroyingALayerReleasesItsSurface) {
  StageFixture f(8, 8, 8, 8);
  f.addImage("a", "red", 0, 0);
  f.stage->getRoot()->commit();
  EXPECT_EQ(f.stage->getSurfaceManager().getBoundSurfaces().count("red"), 1u);
  f.stage->getRoot()->setLayer("a", nullptr);
  f.stage->commit();
  EXPECT_EQ(f.stage->getSurfaceManager().getBoundSurfaces().count("red"), 0u);
}

TEST(CStage, AWindowWithoutClientAreaIsNotValid) {
  StageFixture f(0, 0, 8, 8);
  EXPECT_FALSE(f.stage->isValid());
  f.stage->drawFrame();  // harmless
  CSurface shot;
  EXPECT_TRUE(f.stage->captureFrame(shot));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(CStage, UnchangedFramesAreNotDrawnAgainButChangesAndRemovalsAre) {
  StageFixture f(8, 8, 8, 8);
  auto node = f.addImage("a", "red", 0, 0);
  f.stage->getRoot()->commit();
  for (int i = 0; i < 3; ++i) f.stage->drawFrame();
  const int drawn = f.stage->getDrawnFrames();
  f.stage->drawFrame();
  EXPECT_EQ(f.stage->getDrawnFrames(), drawn);  // idle: the last picture stands
  node->setAlpha(0.5f);
  f.stage->drawFrame();
  EXPECT_EQ(f.stage->getDrawnFrames(), drawn + 1);
  f.stage->setUiObject("ui", nullptr);  // removing an object outside the tree redraws
  f.stage->drawFrame();
  EXPECT_EQ(f.stage->getDrawnFrames(), drawn + 2);
}

}  // namespace
}  // namespace velmora
