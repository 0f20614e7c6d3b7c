// The Lua bridge in a running engine: the API object's methods and their bad-argument
// lines, the filters, the six event handlers with their failures, and what survives a
// reset.
#include "engine/CLuaBridge.h"

#include <lua.hpp>

#include "EngineFixture.h"
#include "script/CLua.h"
#include "script/ISystemUi.h"

namespace velmora::test {
namespace {

using P = CScriptBlock::Parameters;

// Each test runs with the engine's log at level 3 and a Lua bridge installed on it. Lua calls are
// capped at one million instructions, a number the runaway-handler test looks for in its log line.
class LuaBridgeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CDynamicVariables::instance().setInt("ini.LuaCallTimeLimit", 0);
    CDynamicVariables::instance().setInt("ini.LuaCallInstructionLimit", 1000000);
    enableLog(3);
    bridge = CLuaBridge::install(*engine);
  }

  void lua(const std::string& code) {
    // runScript returns true on failure, so the assertion prints Lua's response text when a chunk
    // does not load or run.
    ASSERT_FALSE(bridge->lua().runScript(code)) << bridge->lua().responseText();
  }
  // Calls the global function name (with the engine object); false on a Lua error.
  bool call(const std::string& name, const CScriptParameters& parameters = {}) {
    // callFunction reports failure as true, so the result is inverted to read as success.
    return !bridge->lua().callFunction(name, parameters);
  }
  // Reads a Lua global as a string. A value that is neither a string nor a number reads as "nil".
  // Booleans are handled separately because lua_tostring gives null for them. The pop leaves the
  // Lua stack as it was.
  std::string global(const char* name) {
    lua_State* state = bridge->lua().state();
    lua_getglobal(state, name);
    const char* text = lua_tostring(state, -1);
    std::string value = text != nullptr ? text : "nil";
    if (lua_isboolean(state, -1)) value = lua_toboolean(state, -1) ? "true" : "false";
    lua_pop(state, 1);
    return value;
  }
  // Substring match over every captured log line, for lines whose rest varies, such as Lua error
  // positions or limit numbers.
  bool loggedPart(const std::string& part) const {
    for (const std::string& line : logLines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<CLuaBridge> bridge;
};

// Each bad call must log its line and return normally to Lua, raising no Lua error.
// restoreFontCache logs under the name loadFontCache.
TEST_F(LuaBridgeTest, BadArgumentsAreLoggedAndGiveNil) {
  addScript("main.iet", ScriptBuilder().tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  bootAndRun();
  struct Case {
    const char* call;
    const char* line;
  };
  const Case cases[] = {
      {"e:include(1)", "includeの引数が不正です"},
      {"e:debug(5)", "debugの引数が不正です"},
      {"e:debug({level = 1, other = 'x'})", "debugの引数が不正です"},
      {"e:debug({data = 7})", "debugの引数が不正です"},
      {"e:debugSkip('x')", "debugSkipの引数が不正です"},
      {"e:setHttpResponse({})", "setHttpResponseの引数が不正です"},
      {"r = e:convertEncoding('x')", "convertEncodingの引数が不正です"},
      {"r = e:convertEncoding({to = 'utf16', source = 'a'})", "convertEncodingの引数が不正です"},
      {"r = e:file(false)", "fileの引数が不正です"},
      {"r = e:file('no/such/file.txt')", "指定されたファイルが見つかりません"},
      {"r = e:isFileExists(3)", "isFileExistsの引数が不正です"},
      {"e:setMagicPath('x')", "setMagicPathの引数が不正です"},
      {"e:tag(12)", "tagの引数が不正です"},
      {"e:enqueueTag(true)", "tagの引数が不正です"},
      {"r = e:var({})", "varの引数が不正です"},
      {"e:setTagFilter(print)", "setTagFilterの引数が不正です"},
      {"e:setEventFilter({})", "setEventFilterの引数が不正です"},
      {"e:setLogFilter('f')", "setLogFilterの引数が不正です"},
      {"e:setScriptStatus('1')", "setScriptStatusの引数が不正です"},
      {"e:setScriptStack(1)", "setScriptStackの引数が不正です"},
      {"e:restoreFontCache(1)", "loadFontCacheの引数が不正です"},
      {"e:setEventHandler('f')", "setEventHandlerの引数が不正です"},
      {"e:bindSurface(1)", "bindSurfaceの引数が不正です"},
      {"e:bindSurfaceAsync(1)", "bindSurfaceAsyncの引数が不正です"},
      {"e:unbindSurface(1)", "unbindSurfaceの引数が不正です"},
      {"r = e:loadPngComments(1)", "loadPngCommentsの引数が不正です"},
      {"r = e:loadPngComments('none.png')", "loadPngCommentsで対象のファイルが見つかりません"},
      {"r = e:isPush('a')", "isPushの引数が不正です"},
      {"r = e:isDown('a')", "isDownの引数が不正です"},
      {"r = e:isDownEdge('a')", "isDownEdgeの引数が不正です"},
      {"r = e:isUpEdge('a')", "isUpEdgeの引数が不正です"},
      {"r = e:isDecide('a')", "isDecideの引数が不正です"},
      {"e:setUseMultiTouch('1')", "setUseMultiTouchの引数が不正です"},
      {"e:setUseTouchHold(1)", "setUseTouchHoldの引数が不正です"},
      {"e:setFlickSensitivity(true)", "setFlickSensitivityの引数が不正です"},
      {"e:overrideKey(1)", "overrideKeyの引数が不正です"},
      {"e:overrideKey({key = 320, status = 1})", "overrideKeyの引数が不正です"},
      {"e:callShellExecute('x')", "callShellExecuteの引数が不正です"},
      {"e:writeClipboard(1)", "writeClipboardの引数が不正です"},
      {"r = e:dumpMemoryStatus()", "dumpMemoryStatusはVitaのみをサポートします"},
  };
  for (const Case& c : cases) {
    logLines.clear();
    // r is set to 'unset' before each call, so a nil afterwards comes from this method's result
    // and not from an earlier case.
    lua(std::string("function probe(e) r = 'unset' ; ") + c.call + " end");
    ASSERT_TRUE(call("probe")) << c.call << ": " << bridge->lua().responseText();
    EXPECT_TRUE(logged(std::string("Lua: ") + c.line)) << c.call;
    // Methods with a result give nil.
    if (std::string(c.call).rfind("r = ", 0) == 0) {
      EXPECT_EQ(global("r"), "nil") << c.call;
    }
  }
  // A missing or surplus argument is the binding's own Lua error, not a log line.
  lua("function arity(e) e:var() end function surplus(e) e:now(1) end function dot(e) e.var('x') end");
  for (const char* name : {"arity", "surplus", "dot"}) {
    EXPECT_FALSE(call(name)) << name;
    EXPECT_NE(bridge->lua().responseText().find("CLua:"), std::string::npos) << name;
  }
}

// A table's first element names the tag. The number 2.9 arrives as "2", and p.v carries the
// calllua parameter 7. The immediate record runs inside start, while the queued one runs after
// calllua returns but before the script's next record. It reads x, which is set before boot.
TEST_F(LuaBridgeTest, TagsRunAtOnceOrQueuedWithTheirOriginAndVariablesAreRead) {
  addScript("main.iet", ScriptBuilder()
                            .tag("calllua", P{{"function", "start"}, {"v", "7"}})
                            .tag("record", P{{"script", "next"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  lua(R"(
    function start(e, p)
      e:tag({'record', now = p.v, n = 2.9})
      e:enqueueTag({'record', queued = e:var('x')})
      e:tag('var')
      e:tag({name = 'x'})
      missing = e:var('never.set')
    end
  )");
  vars->main["x"] = "hello";
  bootAndRun();
  EXPECT_EQ(recorded, (std::vector<std::string>{"n=2", "now=7", "queued=hello", "script=next"}));
  // An unset variable reads as an empty string, and reading it does not create it.
  EXPECT_EQ(global("missing"), "");
  EXPECT_FALSE(vars->exists("never.set"));
  // Lua-made blocks carry line -1 and no file outside a file chunk.
  EXPECT_TRUE(logged("(1): [record n=\"2\" now=\"7\"]"));
}

// Neither a Lua error nor a missing function stops the script: the record after both calllua tags
// still runs.
TEST_F(LuaBridgeTest, CallluaReportsLuaErrorsAndMissingFunctionsAndGoesOn) {
  enableLog(1);
  addScript("main.iet", ScriptBuilder()
                            .tag("calllua", P{{"function", "broken"}})
                            .tag("calllua", P{{"function", "absent.fn"}})
                            .tag("record", P{{"after", "1"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  lua("function broken(e) error('it broke') end");
  bootAndRun();
  EXPECT_TRUE(loggedPart("it broke"));
  EXPECT_TRUE(logged("指定されたfunctionが見つかりません"));
  EXPECT_EQ(recorded, std::vector<std::string>{"after=1"});
}

// The filter returns 1 to drop a record tag and 0 to keep it. It sees the script's drop=me and
// drops it, but the record made by Lua's own e:tag bypasses it. That record shows up after keep=me
// because calllua comes later in the script.
TEST_F(LuaBridgeTest, TagFilterDropsScriptTagsButNotItsOwn) {
  addScript("main.iet", ScriptBuilder()
                            .tag("record", P{{"drop", "me"}})
                            .tag("record", P{{"keep", "me"}})
                            .tag("calllua", P{{"function", "own"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  lua(R"(
    function own(e) e:tag({'record', drop = 'lua'}) end
    function install(e)
      e:setTagFilter({record = function(e, p) if p.drop then dropped = p.drop ; return 1 end ; return 0 end})
    end
  )");
  ASSERT_TRUE(call("install"));
  bootAndRun();
  EXPECT_EQ(global("dropped"), "me");
  EXPECT_EQ(recorded, (std::vector<std::string>{"keep=me", "drop=lua"}));
}

// The filter's result picks the outcome. 1 swallows the click, so fireHandler returns false and
// the label's record does not run. 2 refuses it, so fireHandler returns true. 0 lets the handler
// run, so the record appears after the next frame.
TEST_F(LuaBridgeTest, EventFilterSwallowsAClickHandlerAndErrorsLetItFire) {
  enableLog(1);
  addScript("main.iet", ScriptBuilder()
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .label("clicked")
                            .tag("record", P{{"ran", "1"}}));
  bootAndRun();
  lua(R"(
    function install(e)
      e:setEventFilter(function(e, name, p)
        if p.label == 'broken' then error('filter failed') end
        seen = name .. ':' .. p.label
        return swallow
      end)
    end
  )");
  ASSERT_TRUE(call("install"));
  lua("swallow = 1");
  const CScriptBlock click("onclick", "label", "clicked");
  EXPECT_FALSE(engine->fireHandler(click));  // handled by the filter
  run(1);
  EXPECT_EQ(global("seen"), "onclick:clicked");
  EXPECT_TRUE(recorded.empty());
  lua("swallow = 2");
  EXPECT_TRUE(engine->fireHandler(click));  // refused
  lua("swallow = 0");
  EXPECT_FALSE(engine->fireHandler(click));
  run(1);
  EXPECT_EQ(recorded, std::vector<std::string>{"ran=1"});
  // A failing filter is logged and the handler still fires; the filter stays.
  EXPECT_TRUE(engine->fireHandler(CScriptBlock("onclick", "label", "broken")));
  EXPECT_TRUE(loggedPart("[Lua] EventFilter onclick: "));
  EXPECT_TRUE(loggedPart("filter failed"));
}

// Returning 1 drops the original line, and the filter logs its own rewritten copy through e:debug
// with raw set. When the filter itself fails, the error is logged, the original line still gets
// through, and later lines are no longer filtered.
TEST_F(LuaBridgeTest, LogFilterRewritesLinesAndIsRemovedAfterAnError) {
  enableLog(1);
  addScript("main.iet", ScriptBuilder().tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  bootAndRun();
  lua(R"(
    function install(e)
      e:setLogFilter(function(e, line)
        if line == 'fail now' then error('log filter failed') end
        if line:find('secret') then e:debug({data = (line:gsub('secret', '***')), raw = true}) ; return 1 end
        return 0
      end)
    end
  )");
  ASSERT_TRUE(call("install"));
  engine->log(1, "the secret word");
  engine->log(1, "plain");
  EXPECT_TRUE(logged("the *** word"));
  EXPECT_FALSE(loggedPart("secret"));
  EXPECT_TRUE(logged("plain"));
  engine->log(1, "fail now");
  EXPECT_TRUE(loggedPart("[Lua] LogFilter: "));
  EXPECT_TRUE(logged("fail now"));
  engine->log(1, "secret again");
  EXPECT_TRUE(logged("secret again"));
}

// Seven names are passed, including the unknown onFoo, and install is not expected to fail. A
// handler that raises is removed, while the ones that work stay set.
TEST_F(LuaBridgeTest, HandlersThatFailAreForgottenAndWorkOnceSetAgain) {
  enableLog(1);
  addScript("main.iet", ScriptBuilder()
                            .tag("calllua", P{{"function", "install"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .tag("record", P{{"after", "click"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  lua(R"(
    frames, ins, outs = 0, 0, 0
    function install(e)
      e:setEventHandler({onEnterFrame = 'frame', onClickWait = 'clickIn', onClickWaitOut = 'clickOut',
                         onSave = 'saving', onLoad = 'loading', onDebugSkipOut = 'skipped', onFoo = 'x'})
    end
    function frame(e)
      frames = frames + 1
      if frames == 1 then error('first frame fails') end
    end
    function clickIn(e) ins = ins + 1 end
    function clickOut(e) outs = outs + 1 end
    function saving(e, p) saved = p.file end
    function loading(e, p) loaded = p.file ; error('load hook failed') end
  )");
  bootAndRun(3);
  // The handler was set in frame 1's script loop: frame 2 fails, frame 3 finds it emptied.
  EXPECT_EQ(global("frames"), "1");
  EXPECT_TRUE(logged("[Lua] onEnterFrame frame: [string \"...\"]:9: first frame fails"));
  EXPECT_EQ(global("ins"), "1");
  // Pressing decide ends the first click wait: clickOut runs, the record runs, and the second wait
  // runs clickIn again, so ins becomes 2.
  keys->next.insert(IRoleInput::ROLE_DECIDE);
  run(1);
  EXPECT_EQ(global("outs"), "1");
  EXPECT_EQ(global("ins"), "2");
  EXPECT_EQ(recorded, std::vector<std::string>{"after=click"});
  // Set again, the frame handler runs every frame.
  ASSERT_TRUE(call("install"));
  run(2);
  EXPECT_EQ(global("frames"), "3");

  // Both hooks get the save file's name as p.file. loading stores it before raising, so its error
  // is logged and the hook is removed.
  bridge->onSave("save003.dat");
  EXPECT_EQ(global("saved"), "save003.dat");
  bridge->onLoad("save004.dat");
  EXPECT_EQ(global("loaded"), "save004.dat");
  EXPECT_TRUE(loggedPart("[Lua] onLoad loading: "));
  lua("loaded = nil");
  bridge->onLoad("again.dat");
  EXPECT_EQ(global("loaded"), "nil");  // forgotten after its error
}

// The endless loop hits the instruction limit, which is logged. The 50 ms wait still runs out
// within six frames, and the script goes on to its record.
TEST_F(LuaBridgeTest, RunawayHandlerIsStoppedAndTheGameGoesOn) {
  enableLog(1);
  addScript("main.iet", ScriptBuilder()
                            .tag("calllua", P{{"function", "install"}})
                            .tag("wait", P{{"time", "50"}})
                            .tag("record", P{{"after", "wait"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  lua(R"(
    function install(e) e:setEventHandler({onEnterFrame = 'spin'}) end
    function spin(e) while true do end end
  )");
  bootAndRun(6);
  EXPECT_TRUE(loggedPart("[Lua] onEnterFrame spin: "));
  EXPECT_TRUE(loggedPart("1000000"));
  EXPECT_EQ(recorded, std::vector<std::string>{"after=wait"});
}

// Each level of down runs calllua through e:tag, which calls down again. Between 50 and 1000
// levels run before Lua's limit on nested C calls fails the deepest one. That failure is logged,
// the script still reaches its record, and it ends in a click wait.
TEST_F(LuaBridgeTest, RecursionThroughTheEngineEndsWithAnErrorAtTheBottom) {
  enableLog(1);
  addScript("main.iet", ScriptBuilder()
                            .tag("calllua", P{{"function", "down"}})
                            .tag("record", P{{"after", "1"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  lua("depth = 0 function down(e) depth = depth + 1 ; e:tag({'calllua', ['function'] = 'down'}) end");
  bootAndRun();
  // Lua's own limit on nested C calls ends the chain; every level above returns normally.
  EXPECT_GT(std::stoi(global("depth")), 50);
  EXPECT_LT(std::stoi(global("depth")), 1000);
  EXPECT_TRUE(loggedPart("C stack overflow"));
  EXPECT_EQ(recorded, std::vector<std::string>{"after=1"});
  EXPECT_EQ(engine->status(), CVelmora::STATUS_CLICK_WAIT);
}

// The frame handler ran twice before the reset and not at all after it, so count stays 2. The
// record tag from the second boot went through the filter once.
TEST_F(LuaBridgeTest, ResetKeepsGlobalsAndFiltersButEmptiesHandlers) {
  addScript(
      "main.iet",
      ScriptBuilder().tag("record", P{{"boot", "1"}}).tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  lua(R"(
    count = 0
    function frame(e) count = count + 1 end
    function install(e)
      e:setEventHandler({onEnterFrame = 'frame'})
      e:setTagFilter({record = function(e, p) filtered = (filtered or 0) + 1 ; return 0 end})
    end
  )");
  bootAndRun(1);
  ASSERT_TRUE(call("install"));
  run(2);
  EXPECT_EQ(global("count"), "2");
  engine->reset();
  run(2);
  EXPECT_EQ(global("count"), "2");     // the handler was emptied by the reset
  EXPECT_EQ(global("filtered"), "1");  // the filter, set after the first boot, stayed
}

TEST_F(LuaBridgeTest, ScriptStatusStackAndBlocks) {
  addScript("main.iet", ScriptBuilder()
                            .tag("call", P{{"file", "sub.iet"}})
                            .tag("record", P{{"x", "1"}})
                            .label("target")
                            .tag("record", P{{"y", "2"}}));
  addScript("sub.iet", ScriptBuilder().tag("wait", P{{"time", "100000"}}));
  bootAndRun();
  lua(R"(
    function probe(e)
      local stack = e:getScriptStack()
      depth = #stack
      oldest = stack[1].file .. ':' .. stack[1].index
      newest = stack[2].file .. ':' .. stack[2].index
      status = e:getScriptStatus()
      local reason = e:getScriptWaitReason()
      hasTime = reason.time ~= nil and reason.textTween == nil
      local block = e:getScriptBlock({file = 'main.iet', index = 1})
      blockText = block.command .. ':' .. block.line .. ':' .. block.parameter.x
      local none = e:getScriptBlock({file = 'nowhere.iet'})
      noneEmpty = next(none) == nil
      e:setScriptStatus(11)
    end
  )");
  ASSERT_TRUE(call("probe"));
  EXPECT_EQ(global("depth"), "2");
  EXPECT_EQ(global("oldest"), "main.iet:1");
  EXPECT_EQ(global("newest"), "sub.iet:1");
  // 4 is the status before the probe changed it, which previousStatus then reports as STATUS_WAIT.
  EXPECT_EQ(global("status"), "4");
  EXPECT_EQ(global("hasTime"), "true");
  EXPECT_EQ(global("blockText"), "record:2:1");
  EXPECT_EQ(global("noneEmpty"), "true");
  EXPECT_TRUE(
      logged("  Lua: getScriptBlockの引数が不正です。指定されたブロックは見つかりません"));  // one call deep
  EXPECT_EQ(engine->status(), 11);
  EXPECT_EQ(engine->previousStatus(), CVelmora::STATUS_WAIT);

  // Setting status 0 lets the script run again, and the stack change moves the top entry, which is
  // sub.iet's, to main.iet block 2. The extra key other is passed along with the valid ones.
  lua("function move(e) e:setScriptStatus(0) ; e:setScriptStack({file = 'main.iet', index = 2, other = 1}) "
      "end");
  ASSERT_TRUE(call("move"));
  run(1);
  // The subroutine's caret moved; returning from it resumes the caller.
  EXPECT_EQ(recorded, (std::vector<std::string>{"y=2", "x=1", "y=2"}));
}

// A line that does not exist, or no target at all, logs one message and does not start skipping. A
// skip to the label runs the record between while passing the wait. It ends at the label's block,
// and done then reads stack index 3.
TEST_F(LuaBridgeTest, DebugSkipTargetsByIndexLineAndLabel) {
  addScript("main.iet", ScriptBuilder()
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .tag("record", P{{"a", "1"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}})
                            .label("there")
                            .tag("record", P{{"b", "2"}})
                            .tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  bootAndRun();
  lua(R"(
    function skipLabel(e) e:setEventHandler({onDebugSkipOut = 'done'}) ; e:debugSkip({label = 'there'}) end
    function skipNowhere(e) e:debugSkip({line = 99}) ; e:debugSkip({}) end
    function done(e) finished = e:getScriptStack()[1].index end
  )");
  ASSERT_TRUE(call("skipNowhere"));
  EXPECT_FALSE(engine->debugSkipping());
  EXPECT_TRUE(
      logged("Lua: "
             "debugSkipのターゲットを見つけられませんでした。lineパラメータまたはlabelパラメータを確認してく"
             "ださい"));
  ASSERT_TRUE(call("skipLabel"));
  EXPECT_TRUE(engine->debugSkipping());
  run(1);
  EXPECT_FALSE(engine->debugSkipping());
  // The skip ends on reaching the label's block, which then runs as usual.
  EXPECT_EQ(global("finished"), "3");
  EXPECT_EQ(recorded, (std::vector<std::string>{"a=1", "b=2"}));
}

// Converting 'あ' to Shift_JIS gives two bytes. The reverse call has no from, so the source
// encoding is detected, and a long sample is what the test gives the detection. On the headless
// engine there are no touch points and the mouse is at 0,0.
TEST_F(LuaBridgeTest, DesktopAndEncodingMethods) {
  addScript("main.iet", ScriptBuilder().tag("wait", P{{"input", "1"}, {"time", "100000"}}));
  bootAndRun();
  lua(R"(
    function probe(e)
      e:writeClipboard('copied')
      sjis = e:convertEncoding({from = 'utf8', to = 'sjis', source = 'あ'})
      local long = e:convertEncoding({from = 'utf8', to = 'sjis', source = 'これは日本語の文章です。文字コードを判定します。'})
      back = e:convertEncoding({to = 'utf8', source = long})
      local r = e:random()
      inRange = r >= 0 and r <= 65535 and r == math.floor(r)
      local t = e:now()
      nowOk = t >= 0 and t < 2147483648
      e:setHttpResponse('response body')
      text = tostring(e)
      noTouch = e:getTouchCount() .. ':' .. tostring(next(e:getTouchPoint()))
      local m = e:getMousePoint()
      mouse = m.x .. ',' .. m.y
    end
  )");
  ASSERT_TRUE(call("probe"));
  EXPECT_EQ(static_cast<CHeadlessSystemUi&>(engine->systemUi()).clipboard(), "copied");
  // The two bytes are compared as raw bytes, so the global must come back unchanged by any text
  // conversion.
  EXPECT_EQ(global("sjis"), "\x82\xa0");
  EXPECT_EQ(global("back"), "これは日本語の文章です。文字コードを判定します。");  // detected
  EXPECT_EQ(global("inRange"), "true");
  EXPECT_EQ(global("nowOk"), "true");
  EXPECT_EQ(bridge->lua().responseText(), "response body");
  EXPECT_EQ(global("text"), "CLua");
  EXPECT_EQ(global("noTouch"), "0:nil");
  EXPECT_EQ(global("mouse"), "0,0");
}

}  // namespace
}  // namespace velmora::test
