// The event tags against a real engine and stage: click handlers on overlapping layers
// (topmost only, or both with penetration), deferral while the script status holds
// handlers back, lyevent's enable/disable and its minimal records, engine-wide handler
// slots, and tags naming missing layers or labels.
#include "display/CLayerEventTags.h"

#include <gtest/gtest.h>

#include <set>

#include "../engine/EngineFixture.h"
#include "display/CLayer.h"
#include "display/CStage.h"
#include "render/CGdiRenderer.h"

namespace velmora {
namespace {

using test::ScriptBuilder;

// Every name loads as a 10 x 10 opaque surface, so any point inside a layer's square hits it.
bool loadOpaque(ISurface& s, const std::string&) {
  if (s.createPixels(10, 10, ISurface::FORMAT_RGB, 0)) return true;
  s.fill(0xFF808080u);
  return false;
}

class LayerEventTagsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CStage::TSettings settings;
    settings.width = 100;
    settings.height = 100;
    stage = std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(100, 100), loadOpaque);
    // "a" covers 10 to 19 and "b" covers 15 to 24 on both axes. (17, 17) lies in both, and (11,
    // 11) lies in "a" alone.
    addLayer("a", 10, 10);
    addLayer("b", 15, 15);  // drawn above "a"
    // Tags append the blocks they record to the vector that this callback returns for the layer
    // id.
    tags = std::make_unique<CLayerEventTags>(*engine, *engine, *stage,
                                             [this](const std::string& id) { return &records[id]; });
    tags->install(
        [this] { return pointer; },
        [this](int key, bool repeat) { return (repeat ? repeatedKeys : decidedKeys).count(key) != 0; });
  }

  void addLayer(const std::string& id, float x, float y) {
    auto& renderer = stage->getRenderer();
    auto node = std::make_shared<CVelmoraLayer>(renderer, createImageLayer(renderer));
    node->setSurface(stage->getSurfaceManager().bindSurface(id));
    node->setX(x);
    node->setY(y);
    stage->getRoot()->setLayer(id, node);
    // The commit moves the new layer onto the fore page before any hit test runs.
    stage->getRoot()->commit();
  }

  // One frame as the engine runs it: the script, then the logic pass.
  void frame(float x, float y, bool decide = false) {
    pointer.position = TPoint<float>(x, y);
    pointer.leftDecide = decide;
    run(1);
    stage->updateFrame();
  }

  // main.iet: the given setup tags, then a page stop; labels "A" and "B" record and return.
  void boot(ScriptBuilder setup) {
    // The setup tags run before "stop", so boot ends with the handlers installed and the script
    // halted at the stop.
    setup.tag("stop")
        .label("A")
        .tag("record", {{"hit", "a"}})
        .tag("return")
        .label("B")
        .tag("record", {{"hit", "b"}})
        .tag("return");
    addScript("main.iet", setup);
    bootAndRun(1);
    stage->updateFrame();
  }

  std::unique_ptr<CStage> stage;
  std::unique_ptr<CLayerEventTags> tags;
  std::map<std::string, std::vector<CScriptBlock>> records;
  TLayerPointer pointer;
  std::set<int> decidedKeys, repeatedKeys;
};

TEST_F(LayerEventTagsTest, OnlyTheTopmostClickRunsUnlessItPenetrates) {
  boot(ScriptBuilder()
           .tag("setonclick", {{"id", "a"}, {"label", "A"}, {"call", "1"}})
           .tag("setonclick", {{"id", "b"}, {"label", "B"}, {"call", "1"}}));
  // A decide frame followed by a plain frame; the handler's output is checked only after both.
  // This pair is used in every click test here.
  frame(17, 17, true);
  frame(17, 17);
  EXPECT_EQ(recorded, (std::vector<std::string>{"hit=b"}));
  recorded.clear();
  frame(11, 11, true);  // only "a" lies there
  frame(11, 11);
  EXPECT_EQ(recorded, (std::vector<std::string>{"hit=a"}));
  recorded.clear();

  // The block without an id is logged and changes nothing; it is also not recorded, which the
  // count for "b" below shows.
  CScriptBlock noId("setonclick");  // no id: logged, nothing else
  engine->executeTag(noId, false);
  CScriptBlock penetrating("setonclick");
  penetrating.parameters() = {{"id", "b"}, {"label", "B"}, {"call", "1"}, {"penetration", "1"}};
  // Replacing the handler of "b" with a penetrating one lets the click reach "a" underneath as
  // well, so one click yields two hits.
  engine->executeTag(penetrating, false);
  frame(17, 17, true);
  frame(17, 17);
  EXPECT_EQ(recorded.size(), 2u);
  EXPECT_EQ(records["b"].size(), 2u);  // both "setonclick" blocks of "b"
}

TEST_F(LayerEventTagsTest, HandlersWaitWhileTheStatusHoldsThemBack) {
  boot(ScriptBuilder().tag("setonclick", {{"id", "b"}, {"label", "B"}, {"call", "1"}}));
  // The hidden status holds the handler back across the click.
  engine->setStatus(CVelmora::STATUS_HIDDEN);
  frame(17, 17, true);
  frame(17, 17);
  EXPECT_TRUE(recorded.empty());
  engine->restoreStatus();
  // One plain frame after the status is restored is enough for the held-back handler to run.
  frame(17, 17);
  EXPECT_EQ(recorded, (std::vector<std::string>{"hit=b"}));
}

TEST_F(LayerEventTagsTest, LyeventDisableKeepsTheHandlerAndRecordsStayMinimal) {
  auto lyevent = [](const std::string& mode) {
    return CScriptBlock::Parameters{
        {"id", "b"}, {"type", "click"}, {"mode", mode}, {"label", "B"}, {"call", "1"}};
  };
  boot(ScriptBuilder()
           .tag("lyevent", lyevent("init"))
           .tag("lyevent", lyevent("init"))
           .tag("lyevent", lyevent("disable")));
  frame(17, 17, true);
  frame(17, 17);
  EXPECT_TRUE(recorded.empty());
  ASSERT_EQ(records["b"].size(), 2u);
  EXPECT_EQ(records["b"][0].get("mode"), "init");
  EXPECT_EQ(records["b"][1].get("mode"), "disable");

  CScriptBlock enable("lyevent");
  enable.parameters() = lyevent("enable");
  engine->executeTag(enable, false);
  frame(17, 17, true);
  frame(17, 17);
  EXPECT_EQ(recorded, (std::vector<std::string>{"hit=b"}));
  // After enable, the records for "b" shrink to a single block.
  ASSERT_EQ(records["b"].size(), 1u);
  CScriptBlock reset("lyevent");
  reset.parameters() = lyevent("reset");
  engine->executeTag(reset, false);
  // Reset leaves a single "reset" record and removes the handler, so the click below produces
  // nothing.
  ASSERT_EQ(records["b"].size(), 1u);
  EXPECT_EQ(records["b"][0].get("mode"), "reset");
  recorded.clear();
  frame(17, 17, true);
  frame(17, 17);
  EXPECT_TRUE(recorded.empty());
}

// A lone label means the installing script's label; the record says which script, so
// that a load replaying it from another file installs the same handler.
TEST_F(LayerEventTagsTest, RecordsNameTheFileOfALoneLabel) {
  boot(ScriptBuilder()
           .tag("setonclick", {{"id", "b"}, {"label", "B"}})
           .tag("lyevent", {{"id", "a"}, {"type", "rollover"}, {"mode", "init"}, {"label", "A"}}));
  ASSERT_EQ(records["b"].size(), 1u);
  // Each record names main.iet as its file, for both the setonclick and the lyevent block.
  EXPECT_EQ(records["b"][0].get("file"), "main.iet");
  ASSERT_EQ(records["a"].size(), 1u);
  EXPECT_EQ(records["a"][0].get("file"), "main.iet");
}

TEST_F(LayerEventTagsTest, MissingLayersAndLabelsAreLoggedAndTheScriptGoesOn) {
  enableLog(1);
  // Three faulty tags: an unknown layer, an lyevent with no label, and a label that does not
  // exist. Each is logged once, and the script still reaches its stop.
  boot(ScriptBuilder()
           .tag("setonclick", {{"id", "nowhere"}, {"label", "B"}})
           .tag("lyevent", {{"id", "b"}, {"type", "hover"}, {"mode", "init"}})
           .tag("setonclick", {{"id", "b"}, {"label", "missing"}}));
  EXPECT_EQ(engine->status(), CVelmora::STATUS_PAGE_STOP);
  frame(17, 17, true);
  frame(17, 17);
  EXPECT_TRUE(recorded.empty());
  auto count = [this](const std::string& text) {
    int n = 0;
    // Counts the log lines that contain the given text.
    for (const std::string& line : logLines) n += line.find(text) != std::string::npos;
    return n;
  };
  EXPECT_EQ(count("指定されたレイヤーが見つかりません。"), 1);
  EXPECT_EQ(count("パラメータが不足しているか、間違っています。"), 1);
  EXPECT_EQ(count("指定された場所は見つかりません。"), 1);
  EXPECT_EQ(engine->status(), CVelmora::STATUS_PAGE_STOP);
}

TEST_F(LayerEventTagsTest, EngineEventTagsFillAndClearTheirSlots) {
  boot(ScriptBuilder()
           .tag("setonautomodein", {{"label", "A"}, {"call", "1"}})
           .tag("setonpush", {{"key", "13"}, {"label", "A"}})
           .tag("setonpush", {{"key", "32"}, {"keyrepeat", "1"}, {"label", "B"}})
           .tag("setonsoundfinish", {{"label", "B"}, {"call", "1"}}));
  engine->settings().automodeAllowed = true;
  // Turning automode on fires the handler installed by setonautomodein, which calls label "A".
  engine->setAutomode(true, true);
  run(1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"hit=a"}));
  // Handlers without keyrepeat are kept in the non-repeat table and those with keyrepeat in the
  // repeat table, each keyed by key code. The record names the file of its lone label.
  EXPECT_EQ(tags->pushHandlers(false).at(13).get("file"), "main.iet");
  EXPECT_EQ(tags->pushHandlers(true).count(32), 1u);
  CScriptBlock delonpush("delonpush", "key", "32");
  engine->executeTag(delonpush, false);
  EXPECT_EQ(tags->pushHandlers(true).count(32), 0u);

  recorded.clear();
  // The sound-finish handler for the empty name calls label "B" on the next run.
  tags->soundFinished("");
  run(1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"hit=b"}));
  CScriptBlock delonautomodein("delonautomodein");
  engine->executeTag(delonautomodein, false);
  CScriptBlock delonsound("delonsoundfinish");
  engine->executeTag(delonsound, false);
  EXPECT_EQ(tags->soundFinishHandler(""), nullptr);
  recorded.clear();
  // With the automode and sound handlers deleted, switching automode off and on again runs
  // nothing.
  engine->setAutomode(false, true);
  engine->setAutomode(true, true);
  run(1);
  EXPECT_TRUE(recorded.empty());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(LayerEventTagsTest, PushHandlersFireAtWaitsByDecideOrByRepeat) {
  boot(ScriptBuilder()
           .tag("setonpush", {{"key", "13"}, {"label", "A"}, {"call", "1"}})
           .tag("setonpush", {{"key", "32"}, {"keyrepeat", "1"}, {"label", "B"}, {"call", "1"}})
           .tag("setonpush", {{"key", "999"}, {"label", "B"}}));  // logged, ignored
  // Key 13 was installed without keyrepeat, so a repeat press does not fire it.
  repeatedKeys = {13};  // held Enter: not a decide, so its handler stays quiet
  run(1);
  EXPECT_TRUE(recorded.empty());
  decidedKeys = {13};
  run(1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"hit=a"}));
  decidedKeys.clear();
  // Key 32 was installed with keyrepeat, so a repeat press fires label "B".
  repeatedKeys = {32};
  run(1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"hit=a", "hit=b"}));
  CScriptBlock delonpush("delonpush", "key", "32");
  engine->executeTag(delonpush, false);
  // With key 32 deleted, the same repeat press adds nothing.
  run(1);
  EXPECT_EQ(recorded.size(), 2u);
}

}  // namespace
}  // namespace velmora
