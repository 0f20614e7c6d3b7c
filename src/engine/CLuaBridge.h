// CLuaBridge: the Lua bridge as the engine installs it. It owns the one Lua state
// (CLua) for the engine's whole life, the API object's methods (CLuaApi) and their view
// of the engine, and connects them: the "calllua" tag, the "lua" blocks of loaded
// files, the tag, event and log filters and the six event handlers. A Lua error is
// logged with its origin and never stops the engine; a failing handler is forgotten.
#pragma once

#include <memory>
#include <string>

#include "engine/CLuaApi.h"

namespace velmora {

class CLua;
class CVelmora;
class ILuaHost;

class CLuaBridge {
 public:
  // Builds the state and hooks it into the engine, which keeps the bridge alive.
  static std::shared_ptr<CLuaBridge> install(CVelmora& engine);

  explicit CLuaBridge(CVelmora& engine);
  ~CLuaBridge();
  CLuaBridge(const CLuaBridge&) = delete;
  CLuaBridge& operator=(const CLuaBridge&) = delete;

  CLua& lua() { return *m_lua; }
  CLuaApi& api() { return *m_api; }

  // The save and load hooks: called before a game save file is written and after any
  // save file has been read, with the file's name.
  void onSave(const std::string& file);
  void onLoad(const std::string& file);

  // The "calllua" tag.
  void callLua(const CScriptBlock& block);

 private:
  void connect(const std::shared_ptr<CLuaBridge>& self);
  // Calls the named handler when set; on a Lua error logs format (handler name, message)
  // and forgets the handler.
  void callHandler(CLuaApi::Handler slot, const char* format, const CScriptParameters& parameters);

  CVelmora& m_engine;
  std::unique_ptr<ILuaHost> m_host;
  std::unique_ptr<CLua> m_lua;
  std::unique_ptr<CLuaApi> m_api;
};

}  // namespace velmora
