// The "lyedit" tag run through a real engine on a real stage: it edits the node's image
// (or each frame of an animation), keeps other nodes showing the same file untouched,
// logs every failure with the block and records only what succeeded (or anything during
// a debug skip), never while replaying.
#include "display/CLayerEditTag.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../engine/EngineFixture.h"
#include "display/CDisplayObject.h"
#include "display/CLayer.h"
#include "display/CStage.h"
#include "display/IAnimationFrames.h"
#include "render/CGdiRenderer.h"
#include "render/PixelOperations.h"

namespace velmora {
namespace {

// "red" and "blue": 4 x 4 opaque; "mask": 4 x 4 grey.
bool loadImage(ISurface& surface, const std::string& name) {
  // Returning true reports a failed load, the same convention the createPixels result follows.
  // Only "mask" is grey; an unknown name gives colour 0 and fails, which the blend case with
  // "nosuch" relies on.
  if (name == "mask") {
    if (surface.createPixels(4, 4, ISurface::FORMAT_GREY, 0)) return true;
    surface.fill(0x80);
    return false;
  }
  const std::uint32_t colour = name == "red" ? 0xFFFF0000u : name == "blue" ? 0xFF0000FFu : 0;
  if (colour == 0 || surface.createPixels(4, 4, ISurface::FORMAT_RGB, 0)) return true;
  surface.fill(colour);
  return false;
}

// A display object that also offers a frame map, so the tag treats the node as an animation and
// edits the layer of each frame.
class CFakeAnimation : public CDisplayObject, public IAnimationFrames {
 public:
  const FrameMap& getFrames() const override { return frames; }
  FrameMap frames;
};

class LayerEditTagTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->setDebugMode(1);
    engine->setDebugLevel(1);
    CStage::TSettings settings;
    settings.width = settings.height = 16;
    settings.surfaceCacheSize = 1 << 20;
    stage = std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(16, 16), loadImage);
    ASSERT_TRUE(stage->isValid());
    // Collects the text of every block the tag chooses to record, per layer id, so tests can count
    // and inspect what was kept.
    registerLayerEditTag(*engine, *engine, *stage, [this](const std::string& id, const CScriptBlock& block) {
      records[id].push_back(block.text());
    });
  }
  void TearDown() override {
    // The stage is destroyed before the engine the tag was registered with.
    stage.reset();
    EngineTest::TearDown();
  }

  CSurfaceManager& surfaces() { return stage->getSurfaceManager(); }

  // An image layer as "lyc" builds it: bound through the surface manager, released with the node.
  std::shared_ptr<ILayer> imageLayer(const std::string& file, const std::string& mask = "") {
    auto layer = createImageLayer(stage->getRenderer());
    layer->setSurface(surfaces().bindSurface(file));
    if (!mask.empty()) layer->setMask(surfaces().bindSurface(mask));
    return layer;
  }
  std::shared_ptr<CVelmoraLayer> addNode(const std::string& id, std::shared_ptr<ILayer> layer) {
    CSurfaceManager* manager = &surfaces();
    // The node's release callback unbinds each surface it drops from the manager, balancing the
    // bindSurface in imageLayer. This is what lets the manager count how many nodes share a file.
    auto node = std::make_shared<CVelmoraLayer>(
        stage->getRenderer(), std::move(layer),
        [manager](const std::shared_ptr<ISurface>& s) { manager->unbindSurface(s); });
    stage->getRoot()->setLayer(id, node);
    return node;
  }

  void lyedit(TagParameters parameters, bool replaying = false) {
    CScriptBlock block("lyedit", 1);
    block.parameters() = CScriptBlock::Parameters(parameters);
    // The replaying flag goes straight to the engine, which decides whether the tag may record.
    engine->executeTag(block, replaying);
  }
  bool loggedMessage(const std::string& message) const {
    for (const std::string& line : logLines)
      if (line.find(message) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<CStage> stage;
  std::map<std::string, std::vector<std::string>> records;
};

TEST_F(LayerEditTagTest, EditsTheImageAndRecordsTheBlock) {
  auto node = addNode("bg", imageLayer("red"));
  node->clearConsumedDirty();
  lyedit({{"id", "bg"}, {"mode", "negative"}});
  // Negation keeps alpha and inverts the colour channels: red 0xFFFF0000 becomes 0xFF00FFFF.
  EXPECT_EQ(node->getSurface()->getPixel({3, 3}), 0xFF00FFFFu);
  EXPECT_TRUE(node->getForePage()->getDirty() & DIRTY_CONTENT);
  EXPECT_TRUE(logLines.empty());
  ASSERT_EQ(records["bg"].size(), 1u);
  EXPECT_NE(records["bg"][0].find("negative"), std::string::npos);

  lyedit({{"id", "bg"}, {"mode", "negative"}}, true);
  // The replayed negation still runs and turns the pixels back to red; only the recording is
  // skipped.
  EXPECT_EQ(node->getSurface()->getPixel({0, 0}), 0xFFFF0000u);
  EXPECT_EQ(records["bg"].size(), 1u) << "replayed blocks are not recorded again";
}

TEST_F(LayerEditTagTest, FailuresAreLoggedChangeNothingAndAreNotRecorded) {
  auto node = addNode("bg", imageLayer("red"));
  stage->getRoot()->setLayer("group.child", std::make_shared<CVelmoraLayer>(stage->getRenderer()));
  // In order, the cases are: an unknown id, a group node with no surface, an unparsable colour,
  // multiply with no colour, and blend with a file that fails to load. Each must log its message
  // and leave pixel (1, 1) red.
  const std::pair<TagParameters, const char*> cases[] = {
      {{{"id", "nosuch"}, {"mode", "negative"}}, "指定されたレイヤーが見つかりません。"},
      {{{"id", "group"}, {"mode", "negative"}}, "このレイヤーにはサーフェイスがありません。"},
      {{{"id", "bg"}, {"mode", "add"}, {"color", "GG0000"}}, pixelmessages::kBadParameter},
      {{{"id", "bg"}, {"mode", "multiply"}}, pixelmessages::kBadParameter},
      {{{"id", "bg"}, {"mode", "blend"}, {"file", "nosuch"}}, pixelmessages::kFileNotFound},
  };
  for (const auto& [parameters, message] : cases) {
    logLines.clear();
    lyedit(parameters);
    EXPECT_TRUE(loggedMessage(message)) << message;
    EXPECT_EQ(node->getSurface()->getPixel({1, 1}), 0xFFFF0000u) << message;
  }
  EXPECT_TRUE(records.empty());

  // An unknown mode is no error: nothing changes, nothing is logged, the block is kept.
  logLines.clear();
  // Unlike the failures above, the block is recorded, so records gains its first entry.
  lyedit({{"id", "bg"}, {"mode", "invert"}});
  EXPECT_TRUE(logLines.empty());
  EXPECT_EQ(node->getSurface()->getPixel({1, 1}), 0xFFFF0000u);
  EXPECT_EQ(records["bg"].size(), 1u);
}

TEST_F(LayerEditTagTest, DuringADebugSkipAFailedEditIsRecordedAllTheSame) {
  // While the skip runs, the failed edit is still logged, and it is recorded as well.
  engine->debugSkip(100);
  lyedit({{"id", "missing"}, {"mode", "gray"}});
  EXPECT_TRUE(loggedMessage("指定されたレイヤーが見つかりません。"));
  EXPECT_EQ(records["missing"].size(), 1u);
}

TEST_F(LayerEditTagTest, NodesShowingTheSameFileKeepTheirOwnPixels) {
  auto first = addNode("a", imageLayer("red", "mask"));
  auto second = addNode("b", imageLayer("red"));
  const auto original = second->getSurface();
  // Both nodes bound "red", so they start on one shared surface.
  ASSERT_EQ(first->getSurface(), original);

  // Blending into a shared surface gives node "a" a private copy. With left 2, columns 0 and 1
  // stay red and column 2 and beyond take blue.
  lyedit({{"id", "a"}, {"mode", "blend"}, {"file", "blue"}, {"left", "2"}});
  EXPECT_NE(first->getSurface(), original);
  EXPECT_EQ(first->getSurface()->getPixel({1, 0}), 0xFFFF0000u);
  EXPECT_EQ(first->getSurface()->getPixel({2, 0}), 0xFF0000FFu);
  EXPECT_TRUE(first->getMask()) << "the private copy keeps the layer's mask";
  EXPECT_EQ(original->getPixel({2, 0}), 0xFFFF0000u);

  // The last user edits the surface itself; the file's name then loads afresh.
  lyedit({{"id", "b"}, {"mode", "negative"}});
  EXPECT_EQ(second->getSurface(), original);
  EXPECT_EQ(original->getPixel({0, 0}), 0xFF00FFFFu);
  // After the in-place edit, binding "red" again must not hand back the edited surface; it loads
  // fresh red pixels.
  auto again = surfaces().bindSurface("red");
  EXPECT_NE(again, original);
  EXPECT_EQ(again->getPixel({0, 0}), 0xFFFF0000u);
  surfaces().unbindSurface(again);
}

TEST_F(LayerEditTagTest, EditsEveryFrameOfAnAnimationOnce) {
  auto animation = std::make_shared<CFakeAnimation>();
  auto shared = imageLayer("red");
  auto sameSurface = createImageLayer(stage->getRenderer());
  // Frames 0 and 100 show one surface. If it were edited once per frame, two negations would turn
  // it back to red.
  sameSurface->setSurface(shared->getSurface());  // shown twice, bound once
  auto other = imageLayer("blue");
  // The null frame at 300 is passed over without an error.
  animation->frames = {{0, shared}, {100, sameSurface}, {200, other}, {300, nullptr}};
  auto node =
      std::make_shared<CVelmoraLayer>(stage->getRenderer(), std::shared_ptr<IDisplayObject>(animation));
  stage->getRoot()->setLayer("anim", node);

  lyedit({{"id", "anim"}, {"mode", "negative"}});
  EXPECT_TRUE(logLines.empty());
  EXPECT_EQ(shared->getSurface()->getPixel({0, 0}), 0xFF00FFFFu);
  EXPECT_EQ(sameSurface->getSurface()->getPixel({0, 0}), 0xFF00FFFFu);
  // Blue 0xFF0000FF negates to 0xFFFFFF00.
  EXPECT_EQ(other->getSurface()->getPixel({0, 0}), 0xFFFFFF00u);
  EXPECT_EQ(records["anim"].size(), 1u);

  // A frame without a surface stops the edit; frames before it stay edited.
  animation->frames[150] = createImageLayer(stage->getRenderer());
  lyedit({{"id", "anim"}, {"mode", "negative"}});
  EXPECT_TRUE(
      loggedMessage("このアニメーションレイヤーにはサーフェイスが含まれていないフレームがあります。"));
  EXPECT_EQ(shared->getSurface()->getPixel({0, 0}), 0xFFFF0000u);
  EXPECT_EQ(other->getSurface()->getPixel({0, 0}), 0xFFFFFF00u);
  EXPECT_EQ(records["anim"].size(), 1u);
}

}  // namespace
}  // namespace velmora
