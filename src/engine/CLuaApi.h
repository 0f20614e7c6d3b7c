// CLuaApi: the methods of the API object that Lua code calls on the first argument of
// every engine call ("tag", "var", "include", ...), over ILuaHost. A bad argument is
// reported with luaLog at level 1 and changes nothing; a method with a result then
// returns nil. The work of each method is done by a member that may hold C++ objects
// but makes no Lua call that can raise; results are kept in members and pushed after.
#pragma once

#include <array>
#include <map>
#include <string>

#include "script/CScriptBlock.h"

struct lua_State;

namespace velmora {

class CLua;
class ILuaHost;

class CLuaApi {
 public:
  // The six event-handler names, by slot.
  enum Handler {
    ON_ENTER_FRAME,
    ON_CLICK_WAIT_IN,
    ON_CLICK_WAIT_OUT,
    ON_SAVE,
    ON_LOAD,
    ON_DEBUG_SKIP_OUT,
    HANDLER_COUNT
  };

  CLuaApi(CLua& lua, ILuaHost& host);
  CLuaApi(const CLuaApi&) = delete;
  CLuaApi& operator=(const CLuaApi&) = delete;

  std::array<std::string, HANDLER_COUNT>& handlers() { return m_handlers; }

  // The members below are the methods' work; lua_State* is the calling state with the
  // API object at index 1. Each returns false for a bad argument.
  CLua& lua() { return m_lua; }
  ILuaHost& host() { return m_host; }
  void include(lua_State* state);
  bool debug(lua_State* state);
  bool debugSkip(lua_State* state);
  bool setHttpResponse(lua_State* state);
  bool convertEncoding(lua_State* state);
  bool readFile(lua_State* state, bool& found);
  bool isFileExists(lua_State* state, bool& exists);
  bool setMagicPath(lua_State* state);
  bool buildTag(lua_State* state);
  void runBuiltTag();
  void enqueueBuiltTag();
  bool var(lua_State* state);
  bool setScriptStatus(lua_State* state);
  bool setScriptStack(lua_State* state);
  // Returns the block to push, nullptr for an empty table.
  const CScriptBlock* scriptBlock(lua_State* state);
  bool restoreFontCache(lua_State* state);
  bool setEventHandler(lua_State* state);
  bool surfaceCall(lua_State* state, int which);
  bool isLoadingSurface(lua_State* state);
  bool loadPngComments(lua_State* state, bool& loaded);
  bool keyQuestion(lua_State* state, int question, bool& answer);
  bool overrideKey(lua_State* state);
  bool callShellExecute(lua_State* state);
  bool writeClipboard(lua_State* state);

  // Results kept for pushing.
  std::string text;
  std::map<std::string, std::string> comments;

 private:
  // The block's origin: the calling Lua function's file and negated line in debug mode.
  void blockOrigin(std::string& file, int& line) const;
  int findDebugSkipTarget(double line, const std::string& label) const;

  CLua& m_lua;
  ILuaHost& m_host;
  std::array<std::string, HANDLER_COUNT> m_handlers;
  CScriptBlock m_block;
};

// Registers the methods on the state's API object.
void registerLuaApi(CLuaApi& api);

}  // namespace velmora
