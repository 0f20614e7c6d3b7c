// The Lua state on its own: function lookup, filters, the runaway guard, errors that
// must never escape, blocks built from Lua values, and the pluto round trips.
#include "script/CLua.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "file/Charset.h"
#include "script/CScriptBlock.h"
#include "script/LuaBinding.h"

namespace velmora {
namespace {

// The fixture builds a CLua with UTF-8, debug callbacks that return fixed numbers, no socket
// module and a per-call instruction budget. The budget is 2000000 by default and set lower by
// LuaGuardTest. Every line the engine logs is appended to lines.
class LuaTest : public ::testing::Test {
 protected:
  explicit LuaTest(std::uint64_t instructionLimit = 2000000) {
    CLua::TSettings settings;
    settings.charset = CharsetUtf8;
    settings.debugMode = [] { return 1; };
    settings.debugLevel = [] { return 3; };
    settings.logDepth = [] { return 0; };
    settings.writeLog = [this](const std::string& line) { lines.push_back(line); };
    settings.callTimeLimitMs = 0;
    // The runaway test below checks that this budget's number appears in the error text. A change
    // to how the limit is reported must keep the number in the message.
    settings.callInstructionLimit = instructionLimit;
    settings.loadSocket = false;
    // The engine is held by pointer so a derived fixture can choose the budget through the
    // constructor before the state exists.
    lua = std::make_unique<CLua>(settings);
  }

  // Runs code that must succeed.
  void run(const std::string& code) { ASSERT_FALSE(lua->runScript(code)) << lua->responseText(); }
  // The global's value as a string ("nil" when absent).
  std::string global(const char* name) {
    lua_State* state = lua->state();
    lua_getglobal(state, name);
    // lua_tostring also turns numbers into decimal text, so numeric globals compare as strings
    // like "500500". Tables, booleans and nil give null, which becomes "nil".
    const char* text = lua_tostring(state, -1);
    std::string value = text != nullptr ? text : "nil";
    // The pushed value is popped so the stack is left as it was found between calls.
    lua_pop(state, 1);
    return value;
  }

  std::unique_ptr<CLua> lua;
  std::vector<std::string> lines;
};

// The dotted name is resolved through nested tables. The Lua function receives the engine object
// first, which tostring shows as "CLua", then a table of the parameters.
TEST_F(LuaTest, CallFunctionResolvesDottedNamesAndPassesTheApiObjectAndParameters) {
  run("menu = {open = function(e, p) opened = tostring(e) .. ':' .. p.x .. ':' .. p.y end}\n"
      "function plain(e, p) plainArgs = select('#', e, p) .. tostring(p) end");
  EXPECT_FALSE(lua->callFunction("menu.open", CScriptParameters{{"x", "1"}, {"y", "two"}}));
  EXPECT_EQ(global("opened"), "CLua:1:two");
  // An empty parameter map passes the engine object alone.
  EXPECT_FALSE(lua->callFunction("plain", CScriptParameters()));
  // select('#') counts two arguments while p is nil: an empty map still passes an argument slot,
  // but no table.
  EXPECT_EQ(global("plainArgs"), "2nil");
}

// Every name that does not resolve to a function gets the same stored message. This covers a
// missing field, a missing table, indexing a number, a table itself and the empty name.
TEST_F(LuaTest, MissingFunctionsAndLuaErrorsAreStoredAndReported) {
  run("a = {} ; n = 5 ; function boom() error('bang') end ; function throwTable() error({}) end");
  for (const char* name : {"a.b", "missing.b", "n.x", "a", ""}) {
    EXPECT_TRUE(lua->callFunction(name, CScriptParameters())) << name;
    EXPECT_EQ(lua->responseText(), "指定されたfunctionが見つかりません") << name;
  }
  EXPECT_TRUE(lua->callFunction("boom", CScriptParameters()));
  EXPECT_NE(lua->responseText().find("bang"), std::string::npos);
  // An error raised with a table has no message string, so a fixed text is stored instead.
  EXPECT_TRUE(lua->callFunction("throwTable", CScriptParameters()));
  EXPECT_EQ(lua->responseText(), "(error object is a table value)");
  // runScript reports syntax errors the same way, with the parser's message containing "expected".
  EXPECT_TRUE(lua->runScript("this is not lua"));
  EXPECT_NE(lua->responseText().find("expected"), std::string::npos);
}

// Filters are Lua values handed over from the stack. Each returns a number that decides the
// outcome, and a failing call makes the C++ side return true.
TEST_F(LuaTest, FiltersAnswerWithNumbersAndALogFilterThatFailsIsRemoved) {
  lua_State* state = lua->state();
  run("tagFilter = {drop = function(e, p) return p.keep == '1' and 0 or 1 end, bad = function() error('tf') "
      "end}\n"
      "function eventFilter(e, name, p) seen = name .. p.label ; return 2 end\n"
      "function logFilter(e, line) if line == 'boom' then error('lf') end ; return line == 'hide' and 1 or 0 "
      "end");
  lua_getglobal(state, "tagFilter");
  lua->setTagFilter(state, -1);
  lua_getglobal(state, "eventFilter");
  lua->setEventFilter(state, -1);
  lua_getglobal(state, "logFilter");
  lua->setLogFilter(state, -1);
  // The three values are popped right after registration, and the filters keep working below.
  lua_pop(state, 3);

  // The tag filter is a table keyed by tag name. "drop" returns 1 (consumed) unless the block has
  // keep=1. A tag with no entry passes untouched. A filter that raises an error returns true
  // without consuming.
  bool consumed = false;
  CScriptBlock drop("drop");
  EXPECT_FALSE(lua->filterTag(drop, consumed));
  EXPECT_TRUE(consumed);
  drop.set("keep", "1");
  EXPECT_FALSE(lua->filterTag(drop, consumed));
  EXPECT_FALSE(consumed);
  EXPECT_FALSE(lua->filterTag(CScriptBlock("other"), consumed));
  EXPECT_FALSE(consumed);
  EXPECT_TRUE(lua->filterTag(CScriptBlock("bad"), consumed));
  EXPECT_FALSE(consumed);
  // The tag filter stays after an error.
  EXPECT_FALSE(lua->filterTag(CScriptBlock("drop"), consumed));
  EXPECT_TRUE(consumed);

  int result = 0;
  // The event filter gets the event name and the block's parameters, and its return value (2) is
  // passed back in result.
  EXPECT_FALSE(lua->filterEvent(CScriptBlock("click", "label", "L"), result));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(global("seen"), "clickL");

  bool swallowed = false;
  EXPECT_FALSE(lua->filterLog("hide", swallowed));
  EXPECT_TRUE(swallowed);
  // An error in the log filter returns true and removes the filter. That is why hasLogFilter turns
  // false and "hide" is no longer swallowed.
  EXPECT_TRUE(lua->filterLog("boom", swallowed));
  EXPECT_FALSE(swallowed);
  EXPECT_FALSE(lua->hasLogFilter());
  EXPECT_FALSE(lua->filterLog("hide", swallowed));
  EXPECT_FALSE(swallowed);
}

class LuaGuardTest : public LuaTest {
 protected:
  // The smaller budget makes the runaway cases end quickly.
  LuaGuardTest() : LuaTest(200000) {}
};

// stubborn catches the inner error with pcall and loops again. It must still be stopped, which
// shows the budget is not reset or swallowed by a protected call inside Lua.
TEST_F(LuaGuardTest, RunawayLoopsAreEndedEvenWhenTheyCatchTheirOwnErrors) {
  run("function spin() while true do end end\n"
      "function stubborn() while true do pcall(function() while true do end end) end end\n"
      "function fine() local n = 0 for i = 1, 1000 do n = n + i end result = n end");
  for (const char* name : {"spin", "stubborn"}) {
    EXPECT_TRUE(lua->callFunction(name, CScriptParameters())) << name;
    EXPECT_NE(lua->responseText().find("200000"), std::string::npos) << lua->responseText();
  }
  // The budget belongs to one call: the next call starts afresh.
  EXPECT_FALSE(lua->callFunction("fine", CScriptParameters()));
  EXPECT_EQ(global("result"), "500500");
}

// Unbounded recursion ends as an error mentioning "stack overflow". An 8 MiB string (two 4 MiB
// halves, 8388608 bytes) is still allowed.
TEST_F(LuaTest, DeepRecursionAndHugeStringsEndAsErrors) {
  run("local function recurse(n) return 1 + recurse(n + 1) end\n"
      "function deep(e) return recurse(1) end\n"
      "function huge() local s = string.rep('x', 4 * 1024 * 1024) ; big = #(s .. s) end");
  EXPECT_TRUE(lua->callFunction("deep", CScriptParameters()));
  EXPECT_NE(lua->responseText().find("stack overflow"), std::string::npos) << lua->responseText();
  EXPECT_FALSE(lua->callFunction("huge", CScriptParameters()));
  EXPECT_EQ(global("big"), "8388608");
}

// Runs fn (a Lua function value on the stack) through a method-like C function so that
// blockFromValue sees the value at index 1.
TEST_F(LuaTest, BlocksFromLuaValues) {
  // A Lua value written as source text, whether blockFromValue builds a block from it, and the
  // block's expected text.
  struct Case {
    const char* value;
    bool built;
    const char* text;
  };
  // Array slot 1 is the tag name, and named string or number fields become parameters in sorted
  // order. Non-integer numbers are rounded down (2.7 to "2", -0.5 to "-1"), and 16777217 comes out
  // as 16777216. The boolean field and slot 2 are dropped. A bare string is a name-only block.
  // Numbers and nil are refused.
  const Case cases[] = {
      {"{'jump', file = 'a.iet', count = 2.7, flag = true, [2] = 'x'}", true,
       "[jump count=\"2\" file=\"a.iet\"]"},
      {"{'t', n = -0.5, big = 16777217}", true, "[t big=\"16777216\" n=\"-1\"]"},
      {"'plain'", true, "[plain]"},
      {"{x = 'no name'}", true, "[ x=\"no name\"]"},
      {"42", false, ""},
      {"nil", false, ""},
  };
  lua_State* state = lua->state();
  for (const Case& c : cases) {
    // Compiling "return <value>" and running it leaves the value at the stack top for index -1.
    ASSERT_EQ(luaL_loadstring(state, (std::string("return ") + c.value).c_str()), 0);
    ASSERT_EQ(lua_pcall(state, 0, 1, 0), 0);
    CScriptBlock block;
    // The file and line passed in are stored on the block; a negative line is kept as given.
    EXPECT_EQ(luabind::blockFromValue(state, -1, "f.lua", -7, block), c.built) << c.value;
    // The value is popped before the next case whether or not a block was built.
    lua_pop(state, 1);
    if (!c.built) continue;
    EXPECT_EQ(block.text(), c.text) << c.value;
    EXPECT_EQ(block.line(), -7);
    EXPECT_EQ(block.file(), "f.lua");
  }
}

// Without raw, the line gets the "Lua: " prefix, with no position when called from outside any Lua
// function. With raw, the text is written alone. Both end in a newline.
TEST_F(LuaTest, LuaLogPrefixesTheCallersPositionUnlessRaw) {
  lua->luaLog(1, "outside", false);
  lua->luaLog(1, "raw", true);
  EXPECT_EQ(lines, (std::vector<std::string>{"Lua: outside\n", "raw\n"}));
}

// pluto: a round trip must rebuild the same graph, sharing and cycles included.
TEST_F(LuaTest, PlutoRoundTripsKeepCyclesSharedReferencesAndFunctions) {
  // The assertions run inside Lua, so any failure makes runScript fail through run.
  run(R"(
    local shared = {name = 'shared'}
    local root = {a = shared, b = {inner = shared}, list = {1, 2.5, 'three', true, false}}
    root.self = root
    root.b.back = root
    root[shared] = 'table key'
    root.fn = function(x) return x * 2 end
    setmetatable(root.b, {__index = function() return 'meta' end})
    local copy = pluto.unpersist(pluto.persist(root))
    assert(copy ~= root)
    assert(copy.self == copy and copy.b.back == copy)
    assert(copy.a == copy.b.inner and copy.a.name == 'shared')
    assert(copy[copy.a] == 'table key')
    assert(copy.list[2] == 2.5 and copy.list[3] == 'three' and copy.list[4] == true and copy.list[5] == false)
    assert(#copy.list == 5)
    assert(copy.fn(21) == 42)
    assert(copy.b.anything == 'meta')
    assert(pluto.unpersist(pluto.persist('text\0with zero')) == 'text\0with zero')
    assert(pluto.unpersist(pluto.persist(nil)) == nil)
    -- Permanents stand for what cannot be persisted.
    local data = pluto.persist({[print] = 'print'}, {f = print})
    assert(pluto.unpersist({print = print}, data).f == print)
    done = 'yes'
  )");
  // done is set only after every assertion in the script has passed.
  EXPECT_EQ(global("done"), "yes");
}

TEST_F(LuaTest, PlutoRefusesWhatItCannotKeepAndMalformedData) {
  struct Case {
    const char* code;
    const char* message;
  };
  // Persisting refuses a function with upvalues, a C function, a thread, and nesting 2000 tables
  // deep. Unpersisting refuses garbage, truncated or extended data, and data whose permanents are
  // not supplied. Each message must contain the listed word.
  const Case cases[] = {
      {"local up = 1 ; pluto.persist(function() return up end)", "upvalues"},
      {"pluto.persist({print})", "C function"},
      {"pluto.persist(coroutine.create(function() end))", "thread"},
      {"pluto.unpersist('garbage')", "malformed"},
      {"pluto.unpersist(pluto.persist({1, 2, 3}):sub(1, -3))", "malformed"},
      {"pluto.unpersist(pluto.persist({1}) .. 'x')", "malformed"},
      {"pluto.unpersist(pluto.persist({[print] = 1}, {print}))", "permanents"},
      {"local t = {} for i = 1, 2000 do t = {t} end pluto.persist(t)", "deeper"},
  };
  for (const Case& c : cases) {
    // Each case must fail and leave a message in responseText.
    EXPECT_TRUE(lua->runScript(c.code)) << c.code;
    EXPECT_NE(lua->responseText().find(c.message), std::string::npos)
        << c.code << ": " << lua->responseText();
  }
}

}  // namespace
}  // namespace velmora
