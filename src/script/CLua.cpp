// The Lua state: preparation, the protected entries, the filters, luaLog and the
// runaway guard. Functions that run inside Lua (protectedEntry, methodThunk, the hook)
// hold no C++ object with a destructor, so a Lua error's longjmp skips nothing.
#include "script/CLua.h"

#include <cstdio>
#include <lua.hpp>

#include "file/Charset.h"
#include "platform/Clock.h"
#include "platform/SystemLibrary.h"
#include "script/CScriptBlock.h"
#include "script/LuaBinding.h"

namespace velmora {

// Called last in SETUP, after the API object exists.
void openPluto(lua_State* state);  // LuaPluto.cpp

// This name serves as the metatable's registry key, as its __metatable value and as the __tostring
// result; methodThunk compares against that registered metatable to recognise the API object.
const char* const CLua::kClassName = "CLua";

namespace {

// Registry key of the CLua that owns a state (read by the hook).
char gOwnerKey;

// UTF-8 text, converted to the engine charset by callFunction when the dotted name does not lead
// to a function.
const char* const kFunctionNotFound = "指定されたfunctionが見つかりません";

// A filter's answer: numbers as they are, true as 1, anything else 0.
double filterResult(lua_State* state) {
  // Reads the top of the stack without popping it; enter's lua_settop discards the value
  // afterwards. Example: a filter returning 2.5 gives 2.5, false gives 0, a string or nil gives 0.
  if (lua_type(state, -1) == LUA_TNUMBER) return lua_tonumber(state, -1);
  if (lua_type(state, -1) == LUA_TBOOLEAN) return lua_toboolean(state, -1) ? 1 : 0;
  return 0;
}

// The __tostring handler, so tostring(api) yields the class name.
int apiToString(lua_State* state) {
  lua_pushstring(state, CLua::kClassName);
  return 1;
}

// Every API method is this closure: upvalue 1 is the TMethod and upvalue 2 the context, both set
// as light userdata in REGISTER.
int methodThunk(lua_State* state) {
  const auto* method = static_cast<const CLua::TMethod*>(lua_touserdata(state, lua_upvalueindex(1)));
  void* context = lua_touserdata(state, lua_upvalueindex(2));
  bool isApiObject = false;
  // lua_getmetatable pushes only when it returns nonzero, so the two pops happen only inside this
  // branch. A userdata's metatable can only be set from C, so a matching one identifies the API
  // object and catches calls written with '.' instead of ':'.
  if (lua_type(state, 1) == LUA_TUSERDATA && lua_getmetatable(state, 1)) {
    luaL_getmetatable(state, CLua::kClassName);
    isApiObject = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
  }
  if (!isApiObject)
    return luaL_error(state, "CLua:%s must be called with ':' on the engine object", method->name);
  // The object itself is not counted. Example: min 1, max 2, api:f(a, b, c) leaves 4 values on the
  // stack, so 3 arguments and an error.
  const int arguments = lua_gettop(state) - 1;
  if (arguments < method->minArguments || arguments > method->maxArguments) {
    return luaL_error(state, "no matching overload: CLua:%s takes %d argument(s), %d given", method->name,
                      method->maxArguments, arguments);
  }
  return method->body(state, context);
}

}  // namespace

// One entry into Lua, as plain data: protectedEntry reads it inside lua_cpcall.
struct CLua::TCall {
  // SETUP and REGISTER build the state; RUN_TEXT and RUN_FILE load and run chunks; CALL resolves a
  // dotted global; the three FILTER kinds call the stored filters.
  enum Kind { SETUP, REGISTER, RUN_TEXT, RUN_FILE, CALL, FILTER_TAG, FILTER_EVENT, FILTER_LOG };
  Kind kind;
  CLua* self;
  // These point at the caller's locals, which stay alive because enter runs synchronously inside
  // the caller.
  const std::string* text = nullptr;
  const std::string* chunkName = nullptr;
  const std::vector<std::string>* path = nullptr;
  const CScriptParameters* parameters = nullptr;
  const CScriptBlock* block = nullptr;
  const TMethod* methods = nullptr;
  std::size_t methodCount = 0;
  void* context = nullptr;
  // Filled only by the filter kinds; stays 0 when no filter function is found.
  double result = 0;
  // Cleared only by CALL, when a path step or the final value is not what it needs.
  bool found = true;
};

// The guard message is built up front because the hook must not allocate. An instruction limit
// takes precedence: if callInstructionLimit is nonzero its count fills %s, even when a time limit
// is also set; otherwise callTimeLimitMs (for example 10000) does.
CLua::CLua(TSettings settings)
    : m_settings(std::move(settings)),
      m_tagFilter(LUA_NOREF),
      m_eventFilter(LUA_NOREF),
      m_logFilter(LUA_NOREF),
      m_apiObject(LUA_NOREF),
      m_methods(LUA_NOREF) {
  const bool counted = m_settings.callInstructionLimit != 0;
  std::string guard =
      counted ? "Luaの処理が%s命令を超えても終わらないため中断しました（無限ループの可能性があります）"
              : "Luaの処理が%sミリ秒を超えても終わらないため中断しました（無限ループの可能性があります）";
  guard.replace(guard.find("%s"), 2,
                std::to_string(counted ? m_settings.callInstructionLimit : m_settings.callTimeLimitMs));
  m_guardMessage = fromUtf8(guard, m_settings.charset);
  m_state = luaL_newstate();
  // If the state cannot be created, every later entry reports "Lua state unavailable" through
  // enter.
  if (m_state == nullptr) return;
  TCall call{TCall::SETUP, this};
  // A failed setup is only logged; the object remains and later entries run on whatever was built.
  if (enter(call)) luaLog(1, m_response, true);
  if (m_settings.loadSocket) openSocket();
  // The hook is installed last, so setup and socket loading run without it; it then fires once
  // every kGuardStep instructions.
  lua_sethook(m_state, guardHook, LUA_MASKCOUNT, kGuardStep);
}

// With no state there is nothing to release; otherwise the filter references are dropped before
// the state closes.
CLua::~CLua() {
  if (m_state == nullptr) return;
  releaseReference(m_tagFilter);
  releaseReference(m_eventFilter);
  releaseReference(m_logFilter);
  lua_close(m_state);
}

void CLua::openLibraries() {
  // The standard libraries in their fixed order; "package" keeps its file-system search.
  static const luaL_Reg libraries[] = {
      {"", luaopen_base},
      {LUA_LOADLIBNAME, luaopen_package},
      {LUA_TABLIBNAME, luaopen_table},
      {LUA_IOLIBNAME, luaopen_io},
      {LUA_OSLIBNAME, luaopen_os},
      {LUA_STRLIBNAME, luaopen_string},
      {LUA_MATHLIBNAME, luaopen_math},
      {LUA_DBLIBNAME, luaopen_debug},
  };
  // Each opener runs through lua_call with its name as the only argument; all of this happens
  // inside protectedEntry, so an error is caught by enter.
  for (const luaL_Reg& library : libraries) {
    lua_pushcfunction(m_state, library.func);
    lua_pushstring(m_state, library.name);
    lua_call(m_state, 1, 0);
  }
}

// The methods table is held by registry reference and becomes the metatable's __index, so api:name
// finds closures added later by registerMethods. __metatable makes getmetatable return the class
// name and stops setmetatable from replacing the metatable.
void CLua::createApiObject() {
  lua_newtable(m_state);
  m_methods = luaL_ref(m_state, LUA_REGISTRYINDEX);
  luaL_newmetatable(m_state, kClassName);
  lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_methods);
  lua_setfield(m_state, -2, "__index");
  lua_pushcfunction(m_state, apiToString);
  lua_setfield(m_state, -2, "__tostring");
  lua_pushstring(m_state, kClassName);
  lua_setfield(m_state, -2, "__metatable");
  lua_pop(m_state, 1);
  // The single byte is never read; only the object's identity and metatable matter.
  lua_newuserdata(m_state, 1);
  luaL_getmetatable(m_state, kClassName);
  lua_setmetatable(m_state, -2);
  // The registry reference keeps the object alive for the life of the state; pushApiObject fetches
  // it through this reference.
  m_apiObject = luaL_ref(m_state, LUA_REGISTRYINDEX);
}

void CLua::openSocket() {
  std::string error;
  // If the symbol is missing, the error is logged and the state continues without sockets.
  void* open = platform::systemLibrarySymbol("liblua5.1-socket.so.2", "luaopen_socket_core", error);
  if (open == nullptr) {
    luaLog(2, fromUtf8("[Lua] socket: ", m_settings.charset) + error, true);
    return;
  }
  // The library registers the global table "socket"; it is also recorded as the loaded
  // module "socket.core", so the library's own Lua part finds it.
  static const char kChunk[] =
      "local open = ...\n"
      "local core = open('socket.core')\n"
      "if type(core) ~= 'table' then core = socket end\n"
      "socket = core\n"
      "package.loaded['socket.core'] = core\n";
  // The chunk receives the library's open function as its vararg. A non-table result falls back to
  // the global socket table that the library registered.
  const std::string chunk(kChunk);
  const std::string name("=socket");
  lua_State* state = m_state;
  // A load failure pops its message and gives up silently.
  if (luaL_loadbuffer(state, chunk.data(), chunk.size(), name.c_str()) != 0) {
    lua_pop(state, 1);
    return;
  }
  lua_pushcfunction(state, reinterpret_cast<lua_CFunction>(open));
  // The raised depth tells guardHook that a call is running.
  ++m_depth;
  const int status = lua_pcall(state, 1, 0, 0);
  --m_depth;
  if (status != 0) {
    // storeError pops the error value, leaving the stack as it was.
    storeError();
    luaLog(2, fromUtf8("[Lua] socket: ", m_settings.charset) + m_response, true);
  }
}

// Closures store pointers into methods, which is why the array must outlive the state; a name
// registered again replaces the earlier closure.
void CLua::registerMethods(const TMethod* methods, std::size_t count, void* context) {
  if (m_state == nullptr) return;
  TCall call{TCall::REGISTER, this};
  call.methods = methods;
  call.methodCount = count;
  call.context = context;
  if (enter(call)) luaLog(1, m_response, true);
}

void CLua::pushApiObject() {
  lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_apiObject);
}

// lua_cpcall passes &call as light userdata at index 1, and settop(0) then clears the stack. An
// error raised in any branch unwinds only to lua_cpcall in enter.
int CLua::protectedEntry(lua_State* state) {
  TCall& call = *static_cast<TCall*>(lua_touserdata(state, 1));
  CLua& self = *call.self;
  lua_settop(state, 0);
  switch (call.kind) {
    case TCall::SETUP:
      // Maps the address of gOwnerKey to this CLua in the registry, so the static hook can find
      // its owner.
      lua_pushlightuserdata(state, &gOwnerKey);
      lua_pushlightuserdata(state, &self);
      lua_rawset(state, LUA_REGISTRYINDEX);
      self.openLibraries();
      self.createApiObject();
      openPluto(state);
      return 0;
    case TCall::REGISTER:
      lua_rawgeti(state, LUA_REGISTRYINDEX, self.m_methods);
      for (std::size_t i = 0; i < call.methodCount; ++i) {
        lua_pushlightuserdata(state, const_cast<TMethod*>(&call.methods[i]));
        lua_pushlightuserdata(state, call.context);
        lua_pushcclosure(state, methodThunk, 2);
        lua_setfield(state, -2, call.methods[i].name);
      }
      return 0;
    case TCall::RUN_TEXT:
      // Load errors are raised again so they take the same path as runtime errors.
      if (luaL_loadbuffer(state, call.text->data(), call.text->size(), call.chunkName->c_str()) != 0)
        return lua_error(state);
      lua_call(state, 0, 0);
      return 0;
    case TCall::RUN_FILE:
      // luaL_loadfile names the chunk "@" + path, which callerPosition relies on.
      if (luaL_loadfile(state, call.text->c_str()) != 0) return lua_error(state);
      lua_call(state, 0, 0);
      return 0;
    case TCall::CALL:
      // Walks the path from the globals table. Example: "a.b.f" fetches globals.a, then .b, then
      // .f. A non-indexable step reports not-found rather than raising, but a userdata's __index
      // can still raise.
      lua_pushvalue(state, LUA_GLOBALSINDEX);
      for (const std::string& piece : *call.path) {
        const int type = lua_type(state, -1);
        if (type != LUA_TTABLE && type != LUA_TUSERDATA) {
          call.found = false;
          return 0;
        }
        lua_getfield(state, -1, piece.c_str());
        lua_remove(state, -2);
      }
      if (lua_type(state, -1) != LUA_TFUNCTION) {
        call.found = false;
        return 0;
      }
      self.pushApiObject();
      // With no parameters only the API object is passed, so the function sees nil as its second
      // argument.
      if (call.parameters->empty()) {
        lua_call(state, 1, 0);
      } else {
        luabind::pushParameterTable(state, *call.parameters);
        lua_call(state, 2, 0);
      }
      return 0;
    case TCall::FILTER_TAG:
      lua_rawgeti(state, LUA_REGISTRYINDEX, self.m_tagFilter);
      // The tag filter is a table keyed by block name; a missing entry leaves result 0, so the tag
      // is not consumed.
      if (lua_type(state, -1) != LUA_TTABLE) return 0;
      lua_getfield(state, -1, call.block->name().c_str());
      if (lua_type(state, -1) != LUA_TFUNCTION) return 0;
      self.pushApiObject();
      luabind::pushParameterTable(state, call.block->parameters());
      lua_call(state, 2, 1);
      call.result = filterResult(state);
      return 0;
    case TCall::FILTER_EVENT:
      // The event filter is called as f(api, blockName, parameters).
      lua_rawgeti(state, LUA_REGISTRYINDEX, self.m_eventFilter);
      if (lua_type(state, -1) != LUA_TFUNCTION) return 0;
      self.pushApiObject();
      luabind::pushString(state, call.block->name());
      luabind::pushParameterTable(state, call.block->parameters());
      lua_call(state, 3, 1);
      call.result = filterResult(state);
      return 0;
    case TCall::FILTER_LOG:
      lua_rawgeti(state, LUA_REGISTRYINDEX, self.m_logFilter);
      if (lua_type(state, -1) != LUA_TFUNCTION) return 0;
      self.pushApiObject();
      luabind::pushString(state, *call.text);
      lua_call(state, 2, 1);
      call.result = filterResult(state);
      return 0;
  }
  return 0;
}

// Nested entries, such as a method that runs Lua again, share the outermost entry's clock and
// instruction count; only depth 0 restarts them. Once the outermost entry ends, a tripped guard
// has its hook period restored from 1 back to kGuardStep. The stack is reset to its saved top on
// both outcomes.
bool CLua::enter(TCall& call) {
  if (m_state == nullptr) {
    m_response = "Lua state unavailable";
    return true;
  }
  if (m_depth == 0) {
    m_entryTime = platform::milliseconds();
    m_instructions = 0;
  }
  ++m_depth;
  const int top = lua_gettop(m_state);
  const int status = lua_cpcall(m_state, protectedEntry, &call);
  --m_depth;
  if (m_depth == 0 && m_guardTripped) {
    m_guardTripped = false;
    lua_sethook(m_state, guardHook, LUA_MASKCOUNT, kGuardStep);
  }
  if (status != 0) {
    storeError();
    lua_settop(m_state, top);
    return true;
  }
  lua_settop(m_state, top);
  return false;
}

void CLua::storeError() {
  // Turns the error value into text. Example: 3 becomes "3", and a table gives "(error object is a
  // table value)".
  switch (lua_type(m_state, -1)) {
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(m_state, -1, &size);
      m_response.assign(text, size);
      break;
    }
    case LUA_TNUMBER: {
      char text[64];
      std::snprintf(text, sizeof text, "%.14g", lua_tonumber(m_state, -1));
      m_response = text;
      break;
    }
    case LUA_TNIL:
      m_response = "nil";
      break;
    default:
      m_response =
          std::string("(error object is a ") + lua_typename(m_state, lua_type(m_state, -1)) + " value)";
      break;
  }
  lua_pop(m_state, 1);
}

bool CLua::runScript(const std::string& text) {
  TCall call{TCall::RUN_TEXT, this};
  call.text = &text;
  // The script text doubles as its chunk name.
  call.chunkName = &text;
  return enter(call);
}

bool CLua::runChunk(const std::string& bytes, const std::string& chunkName) {
  TCall call{TCall::RUN_TEXT, this};
  call.text = &bytes;
  call.chunkName = &chunkName;
  return enter(call);
}

bool CLua::runFile(const std::string& path) {
  TCall call{TCall::RUN_FILE, this};
  call.text = &path;
  return enter(call);
}

bool CLua::callFunction(const std::string& name, const CScriptParameters& parameters) {
  // A not-found name becomes an error with its own message, kept distinct from a Lua error.
  const std::vector<std::string> path = splitText(m_settings.charset, name, ".");
  TCall call{TCall::CALL, this};
  call.path = &path;
  call.parameters = &parameters;
  if (enter(call)) return true;
  if (!call.found) {
    m_response = fromUtf8(kFunctionNotFound, m_settings.charset);
    return true;
  }
  return false;
}

bool CLua::filterTag(const CScriptBlock& block, bool& consumed) {
  consumed = false;
  // LUA_REFNIL is what luaL_ref returns when the filter was set to nil, so it also means no
  // filter.
  if (m_tagFilter == LUA_NOREF || m_tagFilter == LUA_REFNIL) return false;
  TCall call{TCall::FILTER_TAG, this};
  call.block = &block;
  if (enter(call)) return true;
  consumed = call.result != 0;
  return false;
}

bool CLua::filterEvent(const CScriptBlock& block, int& result) {
  result = 0;
  if (m_eventFilter == LUA_NOREF || m_eventFilter == LUA_REFNIL) return false;
  TCall call{TCall::FILTER_EVENT, this};
  call.block = &block;
  if (enter(call)) return true;
  // The cast truncates toward zero. Example: 2.9 gives 2, and true gives 1.
  result = static_cast<int>(call.result);
  return false;
}

bool CLua::filterLog(const std::string& line, bool& swallowed) {
  swallowed = false;
  // Lines that the filter itself causes are written as they are.
  if (!hasLogFilter() || m_inLogFilter) return false;
  // The flag lets lines logged by the filter itself pass through unfiltered instead of recursing.
  m_inLogFilter = true;
  TCall call{TCall::FILTER_LOG, this};
  call.text = &line;
  const bool failed = enter(call);
  m_inLogFilter = false;
  if (failed) {
    // A failing filter is forgotten, so that reporting its error cannot fail again.
    releaseReference(m_logFilter);
    return true;
  }
  swallowed = call.result != 0;
  return false;
}

bool CLua::hasLogFilter() const {
  return m_logFilter != LUA_NOREF && m_logFilter != LUA_REFNIL;
}

void CLua::releaseReference(int& reference) {
  // After this, hasLogFilter and the filter checks see no filter.
  if (m_state != nullptr) luaL_unref(m_state, LUA_REGISTRYINDEX, reference);
  reference = LUA_NOREF;
}

void CLua::setTagFilter(lua_State* state, int index) {
  lua_pushvalue(state, index);
  // luaL_ref pops the copy. The new reference is taken before the old one is released; a nil value
  // yields LUA_REFNIL, which disables the filter.
  const int added = luaL_ref(state, LUA_REGISTRYINDEX);
  luaL_unref(state, LUA_REGISTRYINDEX, m_tagFilter);
  m_tagFilter = added;
}

void CLua::setEventFilter(lua_State* state, int index) {
  lua_pushvalue(state, index);
  const int added = luaL_ref(state, LUA_REGISTRYINDEX);
  luaL_unref(state, LUA_REGISTRYINDEX, m_eventFilter);
  m_eventFilter = added;
}

void CLua::setLogFilter(lua_State* state, int index) {
  lua_pushvalue(state, index);
  const int added = luaL_ref(state, LUA_REGISTRYINDEX);
  luaL_unref(state, LUA_REGISTRYINDEX, m_logFilter);
  m_logFilter = added;
}

void CLua::callerPosition(std::string& file, int& line) const {
  file.clear();
  line = -1;
  lua_Debug debug;
  // Stack level 0 is the running C method, so level 1 is the Lua function that called it.
  if (m_state == nullptr || lua_getstack(m_state, 1, &debug) == 0) return;
  if (lua_getinfo(m_state, "Sl", &debug) == 0 || debug.source == nullptr) return;
  if (debug.source[0] != '@') return;
  file = debug.source + 1;
  line = debug.currentline;
}

void CLua::luaLog(int level, const std::string& text, bool raw) {
  // debugMode and writeLog must both exist and debugMode() must be nonzero; without debugLevel,
  // every level passes.
  if (!m_settings.debugMode || !m_settings.writeLog || m_settings.debugMode() == 0) return;
  if (m_settings.debugLevel && level > m_settings.debugLevel()) return;
  const int depth = m_settings.logDepth ? m_settings.logDepth() : 0;
  // Two spaces per depth, with negative depths treated as 0. Example: depth 3 with a file caller
  // gives six spaces, then "name.lua(12): text\n".
  std::string line(static_cast<std::size_t>(depth < 0 ? 0 : depth) * 2, ' ');
  if (!raw) {
    std::string file;
    int fileLine = 0;
    callerPosition(file, fileLine);
    line += file.empty() ? std::string("Lua: ") : file + "(" + std::to_string(fileLine) + "): ";
  }
  line += text;
  line += '\n';
  // Goes straight to writeLog, never through the log filter.
  m_settings.writeLog(line);
}

void CLua::luaLogMessage(int level, const char* utf8Message) {
  luaLog(level, fromUtf8(utf8Message, m_settings.charset), false);
}

bool CLua::guardExpired() {
  if (m_guardTripped) return true;
  // Counts in steps of kGuardStep. Example: with a limit of 2500, checks at 1000 and 2000 pass and
  // the check at 3000 trips.
  m_instructions += kGuardStep;
  if (m_settings.callInstructionLimit != 0 && m_instructions > m_settings.callInstructionLimit) return true;
  return m_settings.callTimeLimitMs != 0 &&
         platform::milliseconds() - m_entryTime > m_settings.callTimeLimitMs;
}

void CLua::guardHook(lua_State* state, lua_Debug*) {
  lua_pushlightuserdata(state, &gOwnerKey);
  lua_rawget(state, LUA_REGISTRYINDEX);
  auto* self = static_cast<CLua*>(lua_touserdata(state, -1));
  lua_pop(state, 1);
  // At depth 0 no call from the engine is running, so the hook does nothing.
  if (self == nullptr || self->m_depth == 0 || !self->guardExpired()) return;
  // From now on every instruction raises again, so a script that catches the error with
  // pcall is stopped at its next instruction outside the pcall.
  self->m_guardTripped = true;
  lua_sethook(state, guardHook, LUA_MASKCOUNT, 1);
  // The message was made when the state was built: nothing here may own memory.
  luaL_error(state, "%s", self->m_guardMessage.c_str());
}

}  // namespace velmora
