// The Lua bridge's connections to the engine, and ILuaHost over CVelmora.
#include "engine/CLuaBridge.h"

#include <algorithm>

#include "engine/CEngineInput.h"
#include "engine/CVelmora.h"
#include "engine/ILuaHost.h"
#include "file/Charset.h"
#include "script/CLua.h"
#include "text/CFontRenderer.h"

namespace velmora {

namespace {

// The thin adapter: each operation is one call on the engine.
class CLuaEngineHost : public ILuaHost {
 public:
  // Only a reference is held, so the engine must outlive the host.
  explicit CLuaEngineHost(CVelmora& engine) : m_engine(engine) {}

  int charset() const override { return m_engine.charset(); }
  int debugMode() const override { return m_engine.debugMode(); }
  void executeTag(CScriptBlock& block) override { m_engine.executeTag(block, false); }
  // Queued blocks go onto the current caret's injected list, so they belong to the caret in use
  // when enqueueTag runs.
  void enqueueTag(CScriptBlock block) override { m_engine.caret().injected.push_back(std::move(block)); }
  std::string variable(const std::string& name) override {
    IScriptVariables& variables = m_engine.variables();
    return variables.exists(name) ? variables.getString(name) : std::string();
  }
  int scriptStatus() const override { return m_engine.status(); }
  void setScriptStatus(int status) override {
    CCaret& caret = m_engine.caret();
    // The old status is saved before overwriting, which keeps one step of history.
    caret.previousStatus = caret.status;
    caret.status = status;
  }
  CCaret& caret() override { return m_engine.caret(); }
  const std::deque<CCaret>& callStack() const override { return m_engine.callStack(); }
  const CScriptStore& scripts() const override { return m_engine.scripts(); }
  // Only positive indexes reach the engine; 0 and any negative index become -1.
  void setDebugSkipTarget(int index) override { m_engine.debugSkip(index > 0 ? index : -1); }
  CSurfaceManager* surfaces() override {
    // The result is null when there is no stage, which CLuaApi's surface methods treat as nothing
    // to do.
    return m_engine.stage() != nullptr ? &m_engine.stage()->getSurfaceManager() : nullptr;
  }
  CVelmoraInput* input() override { return m_engine.keyInput(); }
  CVelmoraTouch* touch() override { return m_engine.roleInput() ? m_engine.roleInput()->touch() : nullptr; }
  std::mt19937& randomGenerator() override { return m_engine.randomGenerator(); }
  ISystemUi& systemUi() override { return m_engine.systemUi(); }
  bool restoreFontCache(const std::string& directory) override {
    const std::shared_ptr<IGraphicsRenderer> renderer =
        m_engine.stage() != nullptr ? m_engine.stage()->getRenderer() : nullptr;
    // Scripts name the folder; the cache takes a prefix its file names follow.
    std::string prefix = directory;
    // A folder without a trailing separator gets a backslash: "fonts" becomes "fonts\", "fonts/"
    // stays as it is, and an empty name stays empty.
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
    return CFontRenderer::restoreFontCache(m_engine.scripts().files(), prefix, renderer);
  }

 private:
  CVelmora& m_engine;
};

CLua::TSettings luaSettings(CVelmora& engine) {
  CLua::TSettings settings;
  settings.charset = engine.charset();
  // These lambdas capture the engine by reference, so CLua must not outlive it.
  settings.debugMode = [&engine] { return engine.debugMode(); };
  settings.debugLevel = [&engine] { return engine.logger().level(); };
  settings.logDepth = [&engine] { return static_cast<int>(engine.callDepth()); };
  settings.writeLog = [&engine](const std::string& line) { engine.logger().writeRaw(line); };
  const CConfiguration& configuration = engine.configuration();
  // The time limit is set only when the key exists, else TSettings keeps its own default. The
  // instruction limit is always read, and a negative value of either clamps to 0.
  if (configuration.has("ini.LuaCallTimeLimit"))
    settings.callTimeLimitMs =
        static_cast<std::uint32_t>(std::max(0, configuration.getInt("ini.LuaCallTimeLimit")));
  settings.callInstructionLimit =
      static_cast<std::uint64_t>(std::max(0, configuration.getInt("ini.LuaCallInstructionLimit")));
  return settings;
}

}  // namespace

CLuaBridge::CLuaBridge(CVelmora& engine)
    : m_engine(engine),
      m_host(std::make_unique<CLuaEngineHost>(engine)),
      m_lua(std::make_unique<CLua>(luaSettings(engine))),
      m_api(std::make_unique<CLuaApi>(*m_lua, *m_host)) {
  // Registration needs the API, which needs both CLua and the host, so it runs last.
  registerLuaApi(*m_api);
}

CLuaBridge::~CLuaBridge() = default;

std::shared_ptr<CLuaBridge> CLuaBridge::install(CVelmora& engine) {
  auto bridge = std::make_shared<CLuaBridge>(engine);
  // connect needs a shared_ptr to hand to the engine's callbacks, which the constructor cannot
  // have, so install makes the object first and then connects it.
  bridge->connect(bridge);
  return bridge;
}

void CLuaBridge::connect(const std::shared_ptr<CLuaBridge>& self) {
  // Every connection holds the bridge, so it lives as long as the engine's tables.
  m_engine.registerTag("calllua", [self](CScriptBlock& block, bool) { self->callLua(block); });
  m_engine.scripts().setLuaRunner([self](const std::string& code, const std::string&) {
    // The runner answers an empty string on success and the error text otherwise, using "?" when
    // that text is empty, so a failure never looks like success.
    if (!self->m_lua->runScript(code)) return std::string();
    const std::string& message = self->m_lua->responseText();
    return message.empty() ? std::string("?") : message;
  });
  CVelmora::Filters filters;
  filters.tag = [self](CScriptBlock& block, std::string& error) {
    bool consumed = false;
    // The filter returns whatever filterTag set in consumed, and on a Lua error it also fills
    // error.
    if (self->m_lua->filterTag(block, consumed)) error = self->m_lua->responseText();
    return consumed;
  };
  filters.event = [self](const CScriptBlock& handler, std::string& error) {
    int result = 0;
    if (self->m_lua->filterEvent(handler, result)) error = self->m_lua->responseText();
    return result;
  };
  m_engine.setFilters(std::move(filters));
  m_engine.logger().setFilter([self](const std::string& line, std::string& error) {
    bool swallowed = false;
    if (self->m_lua->filterLog(line, swallowed)) error = self->m_lua->responseText();
    return swallowed;
  });
  CVelmora::ScriptHooks hooks;
  const CScriptParameters none;
  // none is copied into each hook, giving these handlers an empty parameter set.
  hooks.enterFrame = [self, none] {
    self->callHandler(CLuaApi::ON_ENTER_FRAME, "[Lua] onEnterFrame %s: %s", none);
  };
  hooks.clickWaitIn = [self, none] {
    self->callHandler(CLuaApi::ON_CLICK_WAIT_IN, "[Lua] onClickWaitIn %s: %s", none);
  };
  hooks.clickWaitOut = [self, none] {
    self->callHandler(CLuaApi::ON_CLICK_WAIT_OUT, "[Lua] onClickWaitOut %s: %s", none);
  };
  hooks.debugSkipOut = [self, none] {
    self->callHandler(CLuaApi::ON_DEBUG_SKIP_OUT, "[Lua] luaOnDebugSkipOut %s: %s", none);
  };
  hooks.boot = [self] {
    // Boot forgets every handler name, so a new game starts with no Lua handlers.
    for (std::string& name : self->m_api->handlers()) name.clear();
  };
  m_engine.setScriptHooks(std::move(hooks));
}

void CLuaBridge::callHandler(CLuaApi::Handler slot, const char* format, const CScriptParameters& parameters) {
  // The name is copied because the Lua call may change the slot through setEventHandler. A failing
  // handler is logged under this name and its slot cleared, so it is not called again until set
  // anew.
  const std::string name = m_api->handlers()[slot];
  if (name.empty()) return;
  if (!m_lua->callFunction(name, parameters)) return;
  m_engine.log(1, format, name.c_str(), m_lua->responseText().c_str());
  m_api->handlers()[slot].clear();
}

void CLuaBridge::onSave(const std::string& file) {
  callHandler(CLuaApi::ON_SAVE, "[Lua] onSave %s: %s", CScriptParameters{{"file", file}});
}

void CLuaBridge::onLoad(const std::string& file) {
  callHandler(CLuaApi::ON_LOAD, "[Lua] onLoad %s: %s", CScriptParameters{{"file", file}});
}

void CLuaBridge::callLua(const CScriptBlock& block) {
  // The block's function parameter names the Lua function, which receives the whole parameter set;
  // an error is logged at level 1.
  if (m_lua->callFunction(block.get("function"), block.parameters()))
    m_engine.log(1, "%s", m_lua->responseText().c_str());
}

}  // namespace velmora
