// The "anime" and "animedel" tags run by the engine on a real stage: building the
// animation frame by frame, the frames drawn at the right times, the layer records,
// replay and debug skip, and every failure logged while the script goes on.
#include "display/CAnimationTags.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../engine/EngineFixture.h"
#include "display/CLayer.h"
#include "display/CStage.h"
#include "display/ILayerRecords.h"
#include "render/CGdiRenderer.h"
#include "render/CSurface.h"

namespace velmora {
namespace {

// "red", "blue": 4 x 4 opaque; "mask": 4 x 4 grey; "smallmask": 2 x 2 grey.
bool loadFake(ISurface& s, const std::string& name) {
  // Both masks are grey surfaces filled with 0xFF; like createPixels, loadFake returns true on
  // failure.
  if (name == "mask" || name == "smallmask") {
    const int size = name == "mask" ? 4 : 2;
    if (s.createPixels(size, size, ISurface::FORMAT_GREY, 0)) return true;
    for (int y = 0; y < size; ++y) std::memset(s.getRow(y), 0xFF, size);
    return false;
  }
  // Any name other than the four known ones gets colour 0 and fails, which is how "nothing" stands
  // for a missing file.
  const std::uint32_t colour = name == "red" ? 0xFFFF0000u : name == "blue" ? 0xFF0000FFu : 0;
  if (colour == 0 || s.createPixels(4, 4, ISurface::FORMAT_RGB, 0)) return true;
  s.fill(colour);
  return false;
}

// Keeps each id's records in order: setRecords starts a new list with one block, appendRecord adds
// to it, and names() reports each as "name:mode" for comparison.
class MapRecords : public ILayerRecords {
 public:
  void setRecords(const std::string& id, const CScriptBlock& block) override { records[id] = {block}; }
  void appendRecord(const std::string& id, const CScriptBlock& block) override {
    records[id].push_back(block);
  }
  void removeRecords(const std::string& id) override { records.erase(id); }
  std::vector<std::string> names(const std::string& id) {
    std::vector<std::string> result;
    for (const auto& block : records[id]) result.push_back(block.name() + ":" + block.get("mode"));
    return result;
  }
  std::map<std::string, std::vector<CScriptBlock>> records;
};

using Params = CScriptBlock::Parameters;

class AnimeTagsTest : public test::EngineTest {
 protected:
  // The stage draws an 8 x 8 headless window with loadFake as its image loader, and the tags read
  // their clock from now, so each test sets the time of every draw.
  void SetUp() override {
    EngineTest::SetUp();
    enableLog(1);
    window = std::make_shared<CHeadlessWindow>(8, 8);
    CStage::TSettings settings;
    settings.width = 8;
    settings.height = 8;
    stage = std::make_unique<CStage>(settings, window, loadFake);
    tags = registerAnimationTags(*engine, *engine, *stage, recordStore);
    // The engine runs "animedel" as the layer tags' "lydel"; here the animation unit's
    // own deletion stands in for it.
    engine->registerTag("animedel",
                        [this](CScriptBlock& block, bool replaying) { tags->animedel(block, replaying); });
    tags->setClock([this] { return now; });
  }
  // The tags go before the stage they were given, and both go before the engine fixture tears
  // down.
  void TearDown() override {
    tags.reset();
    stage.reset();
    EngineTest::TearDown();
  }
  // Runs main.iet built from builder, ending with a "record" that shows the script went on.
  void runScript(test::ScriptBuilder builder) {
    // The closing "record" runs only if every tag before it returned, so an empty recorded list
    // means the script stopped early.
    builder.tag("record", {{"end", "1"}});
    addScript("main.iet", builder);
    bootAndRun(2);
    EXPECT_FALSE(recorded.empty()) << "the script stopped";
  }
  bool loggedMessage(const std::string& message) const {
    for (const std::string& line : logLines)
      if (line.find(message) != std::string::npos) return true;
    return false;
  }
  // The animation is the fore page of the layer node; nullptr when there is no node or its page is
  // not a CAnimationLayer.
  std::shared_ptr<CAnimationLayer> animationAt(const std::string& id) {
    auto node = stage->getRoot()->findLayer(id);
    return node ? std::dynamic_pointer_cast<CAnimationLayer>(node->getForePage()) : nullptr;
  }
  // Draws a frame at the given time and reads pixel (1, 1), which lies inside any 4 x 4 frame;
  // captureFrame returns false on success.
  std::uint32_t pixelAt(std::uint32_t time) {
    now = time;
    stage->drawFrame();
    CSurface shot;
    EXPECT_FALSE(stage->captureFrame(shot));
    return shot.getPixel(TPoint<int>(1, 1));
  }
  // The reference count of the surface bound under this file name, or 0 when it is not bound at
  // all.
  int references(const std::string& file) {
    auto bound = stage->getSurfaceManager().getBoundSurfaces();
    auto it = bound.find(file);
    return it == bound.end() ? 0 : stage->getSurfaceManager().getReferenceCount(it->second);
  }

  std::uint32_t now = 0;
  std::shared_ptr<CHeadlessWindow> window;
  std::unique_ptr<CStage> stage;
  std::shared_ptr<MapRecords> recordStore = std::make_shared<MapRecords>();
  MapRecords& records = *recordStore;
  std::shared_ptr<CAnimationTags> tags;
};

// Red at 0, blue at 100 and an end mark at 200 make a 200 ms cycle; loop, when given, is passed to
// the init tag.
test::ScriptBuilder redBlueCycle(const std::string& loop = "") {
  test::ScriptBuilder script;
  Params init{{"mode", "init"}, {"id", "anim"}, {"file", "red"}};
  if (!loop.empty()) init["loop"] = loop;
  script.tag("anime", init)
      .tag("anime", {{"mode", "add"}, {"id", "anim"}, {"file", "blue"}, {"time", "100"}})
      .tag("anime", {{"mode", "end"}, {"id", "anim"}, {"time", "200"}});
  return script;
}

TEST_F(AnimeTagsTest, BuildsAnimationAndShowsFramesByTheClock) {
  runScript(redBlueCycle());
  auto animation = animationAt("anim");
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->getFrames().size(), 3u);
  EXPECT_FALSE(animation->getFrames().at(200));  // the end mark
  EXPECT_EQ(records.names("anim"), (std::vector<std::string>{"anime:init", "anime:add", "anime:end"}));

  stage->commit();
  // The first draw at 1000 starts the clock: 1100 is blue, 1200 is one full cycle and red again,
  // and 1350 is 150 ms into a cycle, so blue.
  EXPECT_EQ(pixelAt(1000), 0xFFFF0000u);  // the clock starts at the first draw
  EXPECT_EQ(pixelAt(1099), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(1100), 0xFF0000FFu);
  EXPECT_EQ(pixelAt(1200), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(1350), 0xFF0000FFu);
}

TEST_F(AnimeTagsTest, LoopParameterLimitsTheRepetitions) {
  runScript(redBlueCycle("1"));
  stage->commit();
  // With loop 1 the cycle plays twice: 250 is 50 ms into the second pass and red, and from 400 on
  // the repetitions are used up and the last frame, blue, is held.
  EXPECT_EQ(pixelAt(0), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(250), 0xFFFF0000u);  // second cycle
  EXPECT_EQ(pixelAt(400), 0xFF0000FFu);  // held from here on
  EXPECT_EQ(pixelAt(9000), 0xFF0000FFu);
}

TEST_F(AnimeTagsTest, FrameGetsDisplayPropertiesAndCentredAnchor) {
  runScript(
      test::ScriptBuilder().tag("anime", {{"mode", "init"}, {"id", "a"}, {"file", "red"}, {"left", "3"}}));
  auto animation = animationAt("a");
  ASSERT_TRUE(animation);
  auto frame = animation->getFrames().at(0);
  EXPECT_EQ(frame->getX(), 3);
  // A 4 x 4 frame gets its anchor at its centre, (2, 2), while left sets the frame's own x.
  EXPECT_EQ(frame->getAnchorX(), 2);
  EXPECT_EQ(frame->getAnchorY(), 2);
}

TEST_F(AnimeTagsTest, FailuresAreLoggedAndChangeNothing) {
  struct Case {
    const char* what;
    Params parameters;
    const char* message;
  };
  const Case cases[] = {
      {"no mode", {{"id", "a"}, {"file", "red"}}, "modeパラメータが不正です。"},
      {"unknown mode", {{"mode", "start"}, {"id", "a"}}, "modeパラメータが不正です。"},
      {"init without a file",
       {{"mode", "init"}, {"id", "a"}},
       "指定されたファイルは見つからないか、非対応形式です。"},
      {"init with a missing file",
       {{"mode", "init"}, {"id", "a"}, {"file", "nothing"}},
       "指定されたファイルは見つからないか、非対応形式です。"},
      {"init with a missing mask",
       {{"mode", "init"}, {"id", "a"}, {"file", "red"}, {"mask", "nothing"}},
       "指定されたファイルは見つからないか、非対応形式です。"},
      {"add to nothing",
       {{"mode", "add"}, {"id", "a"}, {"file", "red"}, {"time", "10"}},
       "指定されたアニメーションが見つかりません。"},
      {"end on nothing",
       {{"mode", "end"}, {"id", "a"}, {"time", "10"}},
       "指定されたアニメーションが見つかりません。"},
  };
  // Log lines and recorded tags are cleared before each case, so each case checks only its own
  // run; a missing mask must also release the red frame already loaded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logLines.clear();
    recorded.clear();
    runScript(test::ScriptBuilder().tag("anime", c.parameters));
    EXPECT_TRUE(loggedMessage(c.message));
    EXPECT_FALSE(stage->getRoot()->findLayer("a"));
    EXPECT_TRUE(records.records.empty());
    EXPECT_EQ(references("red"), 0);  // nothing bound for a frame that was not kept
  }
}

// An image layer under the id is not an animation, so add reports the animation as not found and
// leaves blue unbound.
TEST_F(AnimeTagsTest, AddOnAnImageNodeIsRefused) {
  auto& renderer = stage->getRenderer();
  stage->getRoot()->setLayer("pic", std::make_shared<CVelmoraLayer>(renderer, createImageLayer(renderer)));
  runScript(
      test::ScriptBuilder().tag("anime", {{"mode", "add"}, {"id", "pic"}, {"file", "blue"}, {"time", "5"}}));
  EXPECT_TRUE(loggedMessage("指定されたアニメーションが見つかりません。"));
  EXPECT_EQ(references("blue"), 0);
}

// A second init on the same id leaves a one-frame animation and a record list holding only the new
// init; after commit the red frames are no longer referenced.
TEST_F(AnimeTagsTest, InitReplacesTheNodeAndItsRecords) {
  auto builder = redBlueCycle();
  builder.tag("anime", {{"mode", "init"}, {"id", "anim"}, {"file", "blue"}});
  runScript(builder);
  auto animation = animationAt("anim");
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->getFrames().size(), 1u);
  EXPECT_EQ(records.names("anim"), (std::vector<std::string>{"anime:init"}));
  stage->commit();
  EXPECT_EQ(references("red"), 0);  // the old animation's frames went back
  EXPECT_EQ(references("blue"), 1);
}

TEST_F(AnimeTagsTest, AnimedelRemovesTheNodeRecordsAndBindings) {
  auto builder = redBlueCycle();
  // Deleting an id that does not exist must not stop the script.
  builder.tag("animedel", {{"id", "anim"}}).tag("animedel", {{"id", "missing"}});
  runScript(builder);
  EXPECT_FALSE(stage->getRoot()->findLayer("anim"));
  EXPECT_TRUE(records.records.empty());
  stage->commit();
  EXPECT_EQ(references("red"), 0);
  EXPECT_EQ(references("blue"), 0);
}

// The 4 x 4 mask fits the 4 x 4 frame and stays bound; the 2 x 2 mask is not attached to the frame
// at 9 and holds no binding.
TEST_F(AnimeTagsTest, MaskOfTheWrongSizeIsNotKeptBound) {
  runScript(test::ScriptBuilder()
                .tag("anime", {{"mode", "init"}, {"id", "a"}, {"file", "red"}, {"mask", "mask"}})
                .tag("anime",
                     {{"mode", "add"}, {"id", "a"}, {"file", "red"}, {"mask", "smallmask"}, {"time", "9"}}));
  auto animation = animationAt("a");
  ASSERT_TRUE(animation);
  EXPECT_TRUE(std::dynamic_pointer_cast<ILayer>(animation->getFrames().at(0))->getMask());
  EXPECT_FALSE(std::dynamic_pointer_cast<ILayer>(animation->getFrames().at(9))->getMask());
  EXPECT_EQ(references("mask"), 1);
  EXPECT_EQ(references("smallmask"), 0);
}

// After a commit, x is changed on the back page and then a frame is added; the next commit must
// show both the new frame and that x on the fore page.
TEST_F(AnimeTagsTest, FrameAddedAfterThePagesSplitSurvivesTheFlip) {
  runScript(test::ScriptBuilder().tag("anime", {{"mode", "init"}, {"id", "a"}, {"file", "red"}}));
  stage->commit();
  stage->getRoot()->findLayer("a")->getBackPage()->setX(1);  // what "lyprop" does
  CScriptBlock add("anime");
  add.parameters() = {{"mode", "add"}, {"id", "a"}, {"file", "blue"}, {"time", "50"}};
  tags->anime(add, false);
  stage->commit();
  auto animation = animationAt("a");
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->getFrames().size(), 2u);
  EXPECT_EQ(animation->getX(), 1);
}

// With replaying set, both tags rebuild the node, yet the only record is the marker added
// beforehand, shown as "marker:" because it has no mode.
TEST_F(AnimeTagsTest, ReplayRebuildsWithoutTouchingRecords) {
  CScriptBlock init("anime");
  init.parameters() = {{"mode", "init"}, {"id", "a"}, {"file", "red"}};
  CScriptBlock add("anime");
  add.parameters() = {{"mode", "add"}, {"id", "a"}, {"file", "blue"}, {"time", "50"}};
  records.appendRecord("a", CScriptBlock("marker"));
  tags->anime(init, true);
  tags->anime(add, true);
  ASSERT_TRUE(animationAt("a"));
  EXPECT_EQ(animationAt("a")->getFrames().size(), 2u);
  EXPECT_EQ(records.names("a"), (std::vector<std::string>{"marker:"}));
}

// Under debugSkip the node is an image layer with no surface and no file is bound, yet all three
// records are written and the add and end tags log no not-found message; boot returns false on
// success.
TEST_F(AnimeTagsTest, DebugSkipInsertsAnEmptyImageNodeAndLoadsNothing) {
  test::ScriptBuilder builder = redBlueCycle();
  builder.tag("record", {{"end", "1"}});
  addScript("main.iet", builder);
  ASSERT_FALSE(engine->boot(false));
  engine->debugSkip(99);
  run(2);
  auto node = stage->getRoot()->findLayer("anim");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getKind(), CLayerSet::KIND_IMAGE);
  EXPECT_FALSE(node->getSurface());
  EXPECT_EQ(references("red"), 0);
  EXPECT_EQ(references("blue"), 0);
  EXPECT_EQ(records.names("anim"), (std::vector<std::string>{"anime:init", "anime:add", "anime:end"}));
  EXPECT_FALSE(loggedMessage("見つかりません"));
}

}  // namespace
}  // namespace velmora
