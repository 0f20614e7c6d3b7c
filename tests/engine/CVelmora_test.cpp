// The engine core: "$" substitution, dispatch and macros, the call stack, the status
// machine with waits and clicks, event handlers and the log formats.
#include "engine/CVelmora.h"

#include "EngineFixture.h"
#include "display/CLayerTags.h"
#include "display/CStage.h"
#include "engine/EngineServices.h"
#include "render/CGdiRenderer.h"
#include "render/CSurface.h"

namespace velmora::test {
namespace {

using P = CScriptBlock::Parameters;

// Each "$" reads the variable once: "$$name" reads name to get "other", then reads other to get
// "5"; one "$" stops at "other".
TEST_F(EngineTest, DollarSubstitutionEvaluatesOncePerDollar) {
  vars->main = {{"name", "other"}, {"other", "5"}};
  CScriptBlock block("record");
  block.set("twice", "$$name");
  block.set("once", "$name");
  block.set("plain", "name");
  // The test expects a value whose lookup fails to become the empty string.
  block.set("failed", "$fail");
  engine->substitute(block);
  EXPECT_EQ(block.get("twice"), "5");
  EXPECT_EQ(block.get("once"), "other");
  // Text without a leading "$" stays as written.
  EXPECT_EQ(block.get("plain"), "name");
  EXPECT_EQ(block.get("failed"), "");
}

TEST_F(EngineTest, UnknownTagIsLoggedWithItsPlaceAndTheScriptGoesOn) {
  enableLog(1);
  // The unknown tag is logged and skipped, and the next tag still runs.
  addScript("main.iet", ScriptBuilder().tag("nosuch", P{{"a", "1"}}).tag("record", P{{"after", "yes"}}));
  bootAndRun();
  // The log line gives the file, the 1-based tag number and the tag as written, followed by the
  // message.
  EXPECT_TRUE(logged("main.iet(1): [nosuch a=\"1\"] 未知のタグ、または未定義のマクロです。"));
  EXPECT_EQ(recorded, std::vector<std::string>{"after=yes"});
  EXPECT_EQ(engine->status(), CVelmora::STATUS_EXIT);  // the end of the boot script ends the program
}

TEST_F(EngineTest, MacroRunsAsSubroutineWithLocalParametersAndLaterFilesWin) {
  // The first greet runs before any macroadd, so it resolves from macro.iet. The second macroadd
  // of the same file must not list it twice, and the closing wait keeps the engine running so the
  // depth checks see a live state.
  addScript("main.iet", ScriptBuilder()
                            .tag("greet", P{{"who", "ann"}})
                            .tag("macroadd", P{{"file", "more.iet"}})
                            .tag("macroadd", P{{"file", "more.iet"}})
                            .tag("greet", P{{"who", "bob"}})
                            .tag("record", P{{"end", "$who"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  addScript("macro.iet", ScriptBuilder().label("greet").tag("record", P{{"macro", "$who"}}).tag("return"));
  addScript("more.iet", ScriptBuilder().label("greet").tag("record", P{{"more", "$who"}}).tag("return"));
  bootAndRun();
  // After each macro returns, its parameter "who" is gone, so "$who" no longer gives the caller's
  // value and yields "0".
  EXPECT_EQ(recorded, (std::vector<std::string>{"macro=ann", "more=bob", "end=0"}));
  // Macro files are listed in the order they were added, and a later file's label wins for the
  // same name.
  EXPECT_EQ(engine->macroFiles(), (std::vector<std::string>{"macro.iet", "more.iet"}));
  EXPECT_EQ(engine->callDepth(), 0u);
  // The macro's local frame is popped on return.
  EXPECT_TRUE(vars->frames.empty());
}

TEST_F(EngineTest, CallAndReturnKeepFramesAndCaretsTogether) {
  // The call goes straight to the label "entry", so the record before it in sub.iet never runs.
  addScript("main.iet", ScriptBuilder()
                            .tag("call", P{{"file", "sub.iet"}, {"label", "entry"}})
                            .tag("record", P{{"back", "1"}})
                            .tag("return"));
  addScript("sub.iet", ScriptBuilder()
                           .tag("record", P{{"skipped", "1"}})
                           .label("entry")
                           .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                           .tag("return"));
  bootAndRun();
  // The wait in sub.iet holds execution one call deep, with one variable frame pushed.
  EXPECT_EQ(engine->callDepth(), 1u);
  EXPECT_EQ(vars->frames.size(), 1u);
  EXPECT_EQ(engine->callStack().back().file, "main.iet");
  // The return place is the tag after the call, at index 1 in main.iet, so returning resumes with
  // the "back" record.
  EXPECT_EQ(engine->callStack().back().index, 1);
  EXPECT_EQ(engine->caret().file, "sub.iet");
  keys->next = {IRoleInput::ROLE_DECIDE};
  // Decide ends the wait; sub.iet returns, "back" is recorded, and the second return at top level
  // ends the program.
  run(1);
  EXPECT_EQ(recorded, std::vector<std::string>{"back=1"});
  EXPECT_EQ(engine->callDepth(), 0u);
  EXPECT_TRUE(vars->frames.empty());
  EXPECT_EQ(engine->status(), CVelmora::STATUS_EXIT);  // return at top level
}

TEST_F(EngineTest, MissingPlaceIsLoggedAndExecutionContinues) {
  enableLog(1);
  // Both a missing label and a missing file are logged with their place, and the script goes on.
  addScript("main.iet", ScriptBuilder()
                            .tag("jump", P{{"label", "nowhere"}})
                            .tag("call", P{{"file", "none.iet"}})
                            .tag("record", P{{"ok", "1"}}));
  bootAndRun();
  EXPECT_TRUE(logged("main.iet(1): [jump label=\"nowhere\"] 指定された場所は見つかりません。"));
  EXPECT_TRUE(logged("main.iet(2): [call file=\"none.iet\"] 指定された場所は見つかりません。"));
  EXPECT_EQ(recorded, std::vector<std::string>{"ok=1"});
  // A call whose target is not found pushes no frame.
  EXPECT_EQ(engine->callDepth(), 0u);
}

TEST_F(EngineTest, RunawayRecursionStopsAtTheDepthLimit) {
  enableLog(1);
  // The label "f" calls itself with no end, so depth grows until the engine refuses a call.
  addScript("main.iet", ScriptBuilder().label("f").tag("call", P{{"label", "f"}}).tag("return"));
  bootAndRun();
  // Every frame unwinds: the deepest call fails, and each level returns in turn.
  EXPECT_EQ(engine->status(), CVelmora::STATUS_EXIT);
  EXPECT_EQ(engine->callDepth(), 0u);
  EXPECT_TRUE(vars->frames.empty());
  std::size_t limitLines = 0;
  for (const std::string& line : logLines) limitLines += line.find("上限 10000") != std::string::npos;
  // Only the deepest refused call logs the limit message, so it appears exactly once.
  EXPECT_EQ(limitLines, 1u);
}

TEST_F(EngineTest, TagTraceShowsPlaceIndentationAndSubstitutedValues) {
  // Log level 3 traces every tag as it runs.
  enableLog(3);
  ScriptBuilder main;
  for (int i = 0; i < 11; ++i) main.tag("record");
  // The eleven record tags before it make this jump tag 12; the parameter whose name starts with a
  // vertical tab is left out of the trace.
  main.tag("jump", P{{"label", "x"}, {"\vhidden", "1"}});  // line 12
  // The label takes no tag number: the record after it is traced as tag 13.
  main.label("x").tag("record", P{{"v", "$y"}}).tag("exit");
  addScript("main.iet", ScriptBuilder().tag("call", P{{"file", "inner.iet"}}));
  addScript("inner.iet", main);
  vars->main["y"] = "7";
  bootAndRun();
  // Tags inside inner.iet are indented two spaces because they run one call deep, while the call
  // in main.iet has no indent.
  EXPECT_TRUE(logged("  inner.iet(12): [jump label=\"x\"]"));
  // The trace shows each parameter as written, followed by its substituted value in parentheses.
  EXPECT_TRUE(logged("  inner.iet(13): [record v=\"$y\"(7)]"));
  EXPECT_TRUE(logged("main.iet(1): [call file=\"inner.iet\"]"));
}

TEST_F(EngineTest, ClickWaitEndsAtDecideAndSetsClickSkipOnlyForConditions) {
  addScript("main.iet", ScriptBuilder()
                            .tag("wait", P{{"input", "1"}, {"time", "500"}})
                            .tag("record", P{{"a", "$s.clickskip"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .tag("exit"));
  // Two frames reach the first wait, which is a click wait because input is 1.
  bootAndRun(2);
  EXPECT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
  keys->next = {IRoleInput::ROLE_DECIDE};
  // Decide ends the first wait before its 500 ms have passed, so s.clickskip reads "1" in the
  // record. The script then stops in the second wait.
  run(1);
  EXPECT_EQ(recorded, std::vector<std::string>{"a=1"});
  EXPECT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
}

TEST_F(EngineTest, TimedWaitEndsAfterItsDeadline) {
  addScript("main.iet",
            ScriptBuilder().tag("wait", P{{"time", "100"}}).tag("record", P{{"done", "1"}}).tag("stop"));
  // Frames come about 16.7 ms apart.
  bootAndRun(1);  // frame 0 at 1000 ms: waits until after 1100
  EXPECT_EQ(engine->status(), CVelmora::STATUS_WAIT);
  // Six frames bring the clock to about 1100 ms (1000 + 6 × 16.7). The deadline must be passed,
  // not just reached, so nothing is recorded yet.
  run(6);  // up to 1100 ms
  EXPECT_TRUE(recorded.empty());
  run(1);  // 1116 ms
  EXPECT_EQ(recorded, std::vector<std::string>{"done=1"});
  // The stop tag leaves the engine in the page-stop status.
  EXPECT_EQ(engine->status(), CVelmora::STATUS_PAGE_STOP);
}

// Deadlines far off or landing on the clock's zero (which means "no deadline") still
// behave as waits that end or go on, and never overflow.
TEST_F(EngineTest, WaitDeadlinesAtTheEdgesOfTheClock) {
  // A wait of -1000 at 1000 ms puts the deadline on 0, and the test expects it to end at once
  // rather than act as "no deadline".
  addScript("main.iet", ScriptBuilder()
                            .tag("wait", P{{"time", "-1000"}})  // frame 0 is at 1000 ms: the deadline is 0
                            .tag("record", P{{"zero", "1"}})
                            .tag("wait", P{{"time", "2147483647"}})
                            .tag("record", P{{"far", "1"}})
                            .tag("stop"));
  bootAndRun(2);
  EXPECT_EQ(recorded, std::vector<std::string>{"zero=1"});
  // Three more frames pass with "far" still unrecorded, so the far deadline has not ended the
  // wait.
  run(3);
  EXPECT_EQ(recorded, std::vector<std::string>{"zero=1"});
  EXPECT_EQ(engine->status(), CVelmora::STATUS_WAIT);
}

// Scripts that switch automode on, wait for a click and record "auto=1" once it ends.
class AutomodeTest : public EngineTest {
 protected:
  // The script allows automode, switches it on with exec, reaches a click wait through the tag
  // registered below, and records "auto=1" once that wait ends.
  void addAutomodeClickWaitScript() {
    addScript("main.iet", ScriptBuilder()
                              .tag("automode", P{{"allow", "1"}})
                              .tag("exec", P{{"command", "automode"}})
                              .tag("clickwait")
                              .tag("record", P{{"auto", "1"}})
                              .tag("stop"));
    // A click wait without wait flags, as the text's click-wait mark makes.
    engine->registerTag("clickwait",
                        [this](CScriptBlock&, bool) { engine->setStatus(CVelmora::STATUS_CLICK_WAIT); });
  }
};

TEST_F(AutomodeTest, AutomodeWaitOfTheLargestValueKeepsWaiting) {
  addAutomodeClickWaitScript();
  // The test treats false from boot as a successful start.
  ASSERT_FALSE(engine->boot(false));
  // This is set after boot, so the value reaches the automode wait the script makes.
  vars->main["s.automodewait"] = "2147483647";
  // Five frames give the largest automode wait no chance to end the click wait.
  run(5);
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
}

TEST_F(EngineTest, WaitForInputTwoDoesNothingWhileSkipping) {
  // Input 2 marks a wait that is passed over while skipping, even with 5000 ms given.
  addScript("main.iet", ScriptBuilder()
                            .tag("wait", P{{"input", "2"}, {"time", "5000"}})
                            .tag("record", P{{"past", "1"}})
                            .tag("stop"));
  ASSERT_FALSE(engine->boot(false));
  // Unread text would otherwise stop the command skip before the wait is reached.
  engine->settings().skipUnread = true;  // unread text would end the skip at once
  engine->setCommandSkip(true, false);
  // One frame is enough for the wait to be passed and the record to run.
  run(1);
  EXPECT_EQ(recorded, std::vector<std::string>{"past=1"});
}

TEST_F(EngineTest, HandlerOnlyBlockRunsAsSubroutineAndTheWaitContinues) {
  addScript("main.iet", ScriptBuilder()
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .tag("record", P{{"after", "1"}})
                            .tag("stop"));
  bootAndRun();
  // A block holding only "handler" runs the named tag with the block's own parameters, so record
  // sees both "from" and "handler".
  CScriptBlock handler("setonclick");
  handler.set("handler", "record");
  handler.set("from", "event");
  engine->onEvent(0, false, handler);
  run(1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"from=event", "handler=record"}));
  // The handler ran as a subroutine: depth is back to 0 and the click wait goes on.
  EXPECT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
  EXPECT_EQ(engine->callDepth(), 0u);
  keys->next = {IRoleInput::ROLE_DECIDE};
  run(1);
  EXPECT_EQ(recorded.back(), "after=1");
}

TEST_F(EngineTest, EventsWhileHiddenWaitForTheRestoredStatus) {
  addScript("main.iet", ScriptBuilder().tag("wait", P{{"input", "1"}, {"time", "100000"}}).tag("stop"));
  addScript("ev.iet", ScriptBuilder().tag("record", P{{"event", "1"}}).tag("stop"));
  bootAndRun();
  // The hide request takes effect on the next frame.
  engine->requestHide();
  run(1);
  ASSERT_EQ(engine->status(), CVelmora::STATUS_HIDDEN);
  CScriptBlock handler("setonsoundfinish");
  handler.set("file", "ev.iet");
  // The handler is forced (true), yet while hidden the test expects it to be held rather than
  // fired.
  engine->onEvent(0, true, handler);
  run(1);
  EXPECT_TRUE(recorded.empty());
  keys->next = {IRoleInput::ROLE_SHOW};
  // The first frame restores the status and the held handler jumps to ev.iet. The second frame
  // runs its record.
  run(1);  // the status comes back and the held handler jumps
  run(1);
  EXPECT_EQ(recorded, std::vector<std::string>{"event=1"});
}

TEST_F(EngineTest, UnforcedEventsOfOneKindFireOncePerFrame) {
  addScript("main.iet", ScriptBuilder().tag("stop"));
  bootAndRun();
  CScriptBlock handler("setonclick");
  handler.set("handler", "record");
  engine->onEvent(1, false, handler);
  // The same unforced kind fired twice before a frame runs the handler only once in that frame.
  engine->onEvent(1, false, handler);
  run(1);
  EXPECT_EQ(recorded.size(), 1u);
}

TEST_F(EngineTest, LockedStatusIgnoresChanges) {
  addScript("main.iet", ScriptBuilder().tag("stop"));
  bootAndRun();
  // Once locked, later status changes must be ignored.
  engine->setStatus(CVelmora::STATUS_LOCKED);
  engine->setStatus(CVelmora::STATUS_RUN);
  EXPECT_EQ(engine->status(), CVelmora::STATUS_LOCKED);
}

TEST_F(EngineTest, TagTagBuildsAndRunsABlock) {
  enableLog(1);
  // The data is split on commas: the tag name, then key and value pairs. An escaped "\," stays a
  // comma, so v becomes "a,b".
  addScript("main.iet", ScriptBuilder()
                            .tag("tag", P{{"data", "record,v,a\\,b"}})
                            .tag("tag", P{{"data", "jump,label"}})
                            .tag("tag", P{{"data", "jump,label,start"}})
                            .tag("record", P{{"skipped", "1"}})
                            .label("start")
                            .tag("stop"));
  bootAndRun();
  EXPECT_EQ(recorded, std::vector<std::string>{"v=a,b"});
  EXPECT_TRUE(logged("main.iet(2): [tag data=\"jump,label\"] パラメータが不正です。"));
  // The script ends in the stop tag after the label.
  EXPECT_EQ(engine->status(), CVelmora::STATUS_PAGE_STOP);
}

TEST_F(EngineTest, RightClickRoutineRunsFromAWaitAndReturnsToIt) {
  addScript("main.iet", ScriptBuilder()
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .tag("record", P{{"main", "1"}})
                            .tag("stop"));
  addScript("rclick.iet", ScriptBuilder()
                              .tag("record", P{{"menu", "1"}})
                              .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                              .label("leave")
                              .tag("record", P{{"leave", "1"}})
                              .tag("return"));
  bootAndRun();
  // Cancel during the wait starts rclick.iet, whose own wait keeps the menu open.
  keys->next = {IRoleInput::ROLE_CANCEL};
  run(1);
  EXPECT_TRUE(engine->rightClickActive());
  EXPECT_EQ(recorded, std::vector<std::string>{"menu=1"});
  // Leaving the menu resumes rclick.iet at its "leave" label, and its return goes back into the
  // main script's wait.
  keys->next = {IRoleInput::ROLE_LEAVE_RCLICK};
  run(1);
  EXPECT_FALSE(engine->rightClickActive());
  EXPECT_EQ(recorded.back(), "leave=1");
  EXPECT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);  // back in the main script's wait
  keys->next = {IRoleInput::ROLE_DECIDE};
  run(1);
  EXPECT_EQ(recorded.back(), "main=1");
}

TEST_F(AutomodeTest, AutomodeEndsAClickWaitAfterTheAutomodeWait) {
  addAutomodeClickWaitScript();
  ASSERT_FALSE(engine->boot(false));
  vars->main["s.automodewait"] = "100";
  // frame 2 + 100 ms → 1033 + 100 = 1133.
  run(3);  // exec waits one frame, the click wait starts in frame 1, frame 2 (1033 ms) sets the deadline
  EXPECT_TRUE(engine->automode());
  EXPECT_EQ(vars->main["s.status.automode"], "1");
  // Frames 3 to 8 end near 1133 ms, which does not pass the deadline; frame 9 at about 1150 ms
  // does.
  run(6);  // up to 1133 ms: the deadline has not passed
  EXPECT_TRUE(recorded.empty());
  run(1);
  EXPECT_EQ(recorded, std::vector<std::string>{"auto=1"});
  EXPECT_FALSE(engine->automode());  // "stop" ends automode
}

TEST_F(EngineTest, ResetRestartsTheBootScriptKeepingGlobalAndSystemVariables) {
  addScript("main.iet", ScriptBuilder()
                            .tag("record", P{{"start", "$count"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .tag("reset"));
  ASSERT_FALSE(engine->boot(false));
  // "g." variables must survive the reset, while "count" is cleared, so the second start records
  // "$count" as 0.
  vars->main["g.keep"] = "1";
  vars->main["count"] = "3";
  run(1);
  keys->next = {IRoleInput::ROLE_DECIDE};
  // Decide ends the wait and the reset tag runs; the boot script starts over and stops again in
  // its wait.
  run(1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"start=3", "start=0"}));
  EXPECT_EQ(vars->main["g.keep"], "1");
  // System variables are set again after the reset.
  EXPECT_EQ(vars->main["s.engineversion"], "2601");
  EXPECT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
}

TEST_F(EngineTest, ResetSwitchesTheModesOffTogetherWithTheirStatusVariables) {
  addScript("main.iet", ScriptBuilder().tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  bootAndRun();
  // The second argument true makes each mode also write its status variable, checked just below.
  engine->setAutomode(true, true);
  engine->setCommandSkip(true, true);
  engine->setAvoid(true);
  ASSERT_EQ(vars->main["s.status.automode"], "1");
  engine->reset();
  EXPECT_FALSE(engine->automode());
  EXPECT_FALSE(engine->commandSkip());
  EXPECT_FALSE(engine->avoiding());
  // Each status variable reads "0" after the reset, not just the modes themselves.
  for (const char* name : {"s.status.automode", "s.status.commandskip", "s.status.avoid"})
    EXPECT_EQ(vars->main[name], "0") << name;
}

// The engine with a stage of 8 x 8 pixels and the layer tags; every image is red.
class StagedEngineTest : public EngineTest {
 protected:
  // The stage is 8 x 8, and each loaded image is 4 x 4, so pixel (1,1) lies inside an image drawn
  // at the origin.
  void SetUp() override {
    EngineTest::SetUp();
    CStage::TSettings settings;
    settings.width = settings.height = 8;
    CVelmora::Services services;
    services.stage = std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(8, 8),
                                              [](ISurface& surface, const std::string&) {
                                                if (surface.createPixels(4, 4, ISurface::FORMAT_RGB, 0))
                                                  return true;
                                                surface.fill(0xFFFF0000u);
                                                return false;
                                              });
    startEngine(std::move(services));
  }
  // Layer ids may be dotted paths such as "group.face", searched from the root.
  std::shared_ptr<CLayerSet> layer(const std::string& id) {
    return engine->stage()->getRoot()->findLayer(id);
  }
  // Visibility is read from the fore page only.
  bool shown(const std::string& id) { return layer(id)->getForePage()->getVisible(); }
};

// A reset starts the boot script on an empty stage, as the first start did.
TEST_F(StagedEngineTest, ResetDiscardsEveryLayer) {
  addScript("main.iet", ScriptBuilder()
                            .tag("lyc", P{{"id", "bg"}, {"file", "red"}})
                            .tag("lyc", P{{"id", "group.face"}, {"file", "red"}})
                            .tag("flip")
                            .tag("lyc", P{{"id", "back"}, {"file", "red"}})
                            .tag("stop"));
  bootAndRun();
  ASSERT_TRUE(layer("group.face"));
  ASSERT_FALSE(engine->stage()->getRoot()->getForeChildren().empty());
  // Reset must empty both pages of the root and the layer records, not only hide them.
  engine->reset();
  const auto& fresh = engine->stage()->getRoot();
  EXPECT_TRUE(fresh->getForeChildren().empty());
  EXPECT_TRUE(fresh->getBackChildren().empty());
  EXPECT_TRUE(engine->layerRecords().all().empty());
  // A single frame after the reset reruns the boot script up to its stop, so "back" exists again.
  run(1);  // the boot script builds its layers again
  EXPECT_TRUE(layer("back"));
}

// Hiding takes the listed layers off the screen and showing brings back exactly those
// it took; a layer the script had made invisible stays so.
TEST_F(StagedEngineTest, HideTakesTheListedLayersAwayUntilShown) {
  addScript("main.iet", ScriptBuilder()
                            .tag("lyc", P{{"id", "frame"}, {"file", "red"}})
                            .tag("lyc", P{{"id", "box.name"}, {"file", "red"}})
                            .tag("lyc", P{{"id", "off"}, {"file", "red"}})
                            .tag("lyprop", P{{"id", "off"}, {"visible", "0"}})
                            .tag("lyc", P{{"id", "bg"}, {"file", "red"}})
                            .tag("hide", P{{"window", "frame,box.name,off,missing"}})
                            .tag("flip")
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .tag("stop"));
  bootAndRun();
  ASSERT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
  keys->next = {IRoleInput::ROLE_HIDE};
  // The hide key hides only the listed layers; "bg" stays visible.
  run(1);
  ASSERT_EQ(engine->status(), CVelmora::STATUS_HIDDEN);
  EXPECT_FALSE(shown("frame"));
  EXPECT_FALSE(shown("box.name"));
  EXPECT_TRUE(shown("bg"));
  keys->next = {IRoleInput::ROLE_SHOW};
  run(1);
  EXPECT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
  EXPECT_TRUE(shown("frame"));
  EXPECT_TRUE(shown("box.name"));
  // Showing brings back only what the hide took away, so "off" keeps the invisible state the
  // script gave it.
  EXPECT_FALSE(shown("off"));
}

// The avoid keys put the avoid picture over everything and take it away again.
TEST_F(StagedEngineTest, AvoidModeShowsItsPictureOverTheGame) {
  addScript(
      "main.iet",
      ScriptBuilder().tag("avoid", P{{"file", "red"}}).tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  bootAndRun();
  // Draws a frame, captures it, and returns the colour of pixel (1,1) without its alpha byte.
  const auto shownPixel = [this] {
    engine->drawFrame();
    CSurface shot;
    EXPECT_FALSE(engine->stage()->captureFrame(shot));
    return shot.getPixel(TPoint<int>(1, 1)) & 0xFFFFFFu;
  };
  // Before avoid mode nothing covers the stage, so the pixel is 0.
  EXPECT_EQ(shownPixel(), 0u);
  keys->next = {IRoleInput::ROLE_AVOID_IN};
  run(1);
  ASSERT_TRUE(engine->avoiding());
  EXPECT_EQ(vars->main["s.status.avoid"], "1");
  EXPECT_EQ(shownPixel(), 0xFF0000u);
  keys->next = {IRoleInput::ROLE_AVOID_OUT};
  run(1);
  EXPECT_FALSE(engine->avoiding());
  EXPECT_EQ(shownPixel(), 0u);
  keys->next = {IRoleInput::ROLE_AVOID_IN};
  run(1);
  // The test expects the reset to end avoid mode and drop its picture, so the pixel is 0 again.
  engine->reset();  // a reset leaves the avoid mode with its picture
  EXPECT_EQ(shownPixel(), 0u);
}

// A script that empties the avoid picture while the mode is on does not lock the player
// out of leaving it.
TEST_F(StagedEngineTest, AvoidModeCanBeLeftAfterItsPictureIsEmptied) {
  addScript("main.iet", ScriptBuilder()
                            .tag("avoid", P{{"file", "red"}})
                            .tag("wait", P{{"time", "50"}})
                            .tag("avoid", P{{"file", ""}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  bootAndRun();
  keys->next = {IRoleInput::ROLE_AVOID_IN};
  run(1);
  ASSERT_TRUE(engine->avoiding());
  // Five frames run past the 50 ms wait and the emptying tag, into the click wait.
  run(5);
  ASSERT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
  keys->next = {IRoleInput::ROLE_AVOID_OUT};
  run(1);
  EXPECT_FALSE(engine->avoiding());
  // Leaving the mode also resets its status variable.
  EXPECT_EQ(vars->main["s.status.avoid"], "0");
}

TEST_F(EngineTest, FiltersConsumeTagsAndRefuseEventsAndFailuresAreLogged) {
  enableLog(1);
  addScript("main.iet",
            ScriptBuilder().tag("record", P{{"eaten", "1"}}).tag("record", P{{"kept", "1"}}).tag("stop"));
  CVelmora::Filters filters;
  // Returning true consumes the tag unless an error is set. With "boom" the error is logged under
  // the tag name and the tag still runs, so only "kept" is recorded.
  filters.tag = [](CScriptBlock& block, std::string& error) {
    if (block.has("kept")) error = "boom";
    return true;
  };
  // The event filter answers 2 for handlers with "refuse" and 0 otherwise.
  filters.event = [](const CScriptBlock& handler, std::string&) { return handler.has("refuse") ? 2 : 0; };
  engine->setFilters(filters);
  bootAndRun();
  EXPECT_EQ(recorded, std::vector<std::string>{"kept=1"});
  EXPECT_TRUE(logged("[Lua] TagFilter record: boom"));
  CScriptBlock refused("setonclick");
  refused.set("handler", "record");
  refused.set("refuse", "1");
  // The test expects fireHandler to return true for a handler the event filter refuses.
  EXPECT_TRUE(engine->fireHandler(refused));
}

}  // namespace
}  // namespace velmora::test
