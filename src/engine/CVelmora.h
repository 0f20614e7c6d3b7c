// CVelmora: the engine. It owns the subsystems, keeps the tag table through which every
// scenario tag runs, holds the script position and call stack, and advances the
// scenario once per frame in update. The work of each tag is done by the unit that owns
// it (control, mode and system tags here); the engine only dispatches.
// Invariants: the call stack and the local variable frames grow and shrink together;
// status 13 ignores every change but its own release; the log is indented by the
// call-stack depth.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CConfiguration.h"
#include "display/CLayerRecords.h"
#include "display/CStage.h"
#include "engine/IWindowEngine.h"
#include "script/CCaret.h"
#include "script/CScriptLog.h"
#include "script/CScriptSettings.h"
#include "script/CScriptStore.h"
#include "script/IEventHost.h"
#include "script/IRoleInput.h"
#include "script/IScriptHost.h"
#include "script/IScriptVariables.h"
#include "script/ISystemUi.h"

namespace velmora {

class CTransitionTags;
class CControlTags;
class CModeTags;
class CSystemTags;
class CFileFactory;

class CVelmora : public IScriptHost, public IEventHost, public IWindowEngine {
 public:
  // What the engine is built from; absent services get their headless defaults.
  struct Services {
    std::unique_ptr<IScriptVariables> variables;  // required
    CScriptStore::Parser parser;                  // required to run text scripts
    std::shared_ptr<CFileFactory> files;          // default: the pack-file factory
    std::unique_ptr<IRoleInput> input;            // default: no input at all
    std::unique_ptr<CStage> stage;                // default: nothing is drawn
    // A hidden window has no desktop to fit, so its size is never a reason to refuse.
    bool headless = false;
    // The start-up settings ("ini." keys, paths, arguments); default: none. The program
    // keeps the store alive as long as the engine.
    const CConfiguration* configuration = nullptr;
    std::unique_ptr<ISystemUi> systemUi;  // default: headless
    // Registers the tags of other units once the engine is built (e.g. "var").
    std::function<void(CVelmora& engine)> installTags;
  };

  // The script filters (the Lua bridge installs them). A filter that fails reports
  // through error; the engine logs it and goes on as if there were no filter.
  struct Filters {
    // True when the filter consumed the block (it is then not run).
    std::function<bool(CScriptBlock& block, std::string& error)> tag;
    // 0 not handled, 1 handled (nothing more runs), 2 refused.
    std::function<int(const CScriptBlock& handler, std::string& error)> event;
  };

  // The script bridge's hooks into the frame and the status machine (the Lua event
  // handlers); each is optional.
  struct ScriptHooks {
    std::function<void()> enterFrame;    // every frame, after the deferred calls
    std::function<void()> clickWaitIn;   // on entering status 1
    std::function<void()> clickWaitOut;  // on entering status 0 from status 1
    std::function<void()> debugSkipOut;  // when a debug skip ends
    std::function<void()> boot;          // every boot (a reset too)
  };

  // Calls deeper than this fail with a log line instead of growing without bound.
  static constexpr std::size_t kMaxCallDepth = 10000;
  // Blocks one frame may run without a wait before the frame ends anyway.
  static constexpr std::uint64_t kFrameBlockBudget = 1000000;

  explicit CVelmora(Services services);
  ~CVelmora() override;
  CVelmora(const CVelmora&) = delete;
  CVelmora& operator=(const CVelmora&) = delete;

  // Resets the engine and loads "ini.Boot"; true when the boot script cannot be loaded.
  bool boot(bool keepVariables);

  // IWindowEngine: the frame hooks and window-facing operations.
  bool boot() override { return boot(false); }
  // One frame at now (milliseconds).
  void update(std::uint32_t now) override;
  void drawFrame() override;
  void modalFrame(std::uint32_t now) override;
  bool exitRequested() const override { return m_caret.status == STATUS_EXIT; }
  bool wantsNoPacing() const override { return skipping(); }
  bool windowButton(int button) override;
  void switchScreenMode(bool byMaximize) override;
  void windowResized() override;
  // Nothing changed but the window's copy of the picture: the next frame redraws it.
  void windowExposed() override {
    if (m_stage) m_stage->requestFullRedraw();
  }
  void requestAutosave() override {}
  void inputEvent(const platform::WindowEvent& event) override;
  bool usesSoftwareRenderer() const override {
    return !m_headless && m_stage && m_stage->isSoftwareRendering();
  }
  // nullptr when the engine draws nothing.
  CStage* stage() { return m_stage.get(); }
  const CConfiguration& configuration() const { return *m_configuration; }
  CLayerRecords& layerRecords() { return *m_layerRecords; }
  const std::shared_ptr<CLayerRecords>& sharedLayerRecords() const { return m_layerRecords; }
  // Per-button window-button handlers (the default one is HANDLER_WINDOW_BUTTON).
  void setWindowButtonHandler(int button, const CScriptBlock& handler) override {
    if (handler.name().empty())
      m_buttonHandlers.erase(button);
    else
      m_buttonHandlers[button] = handler;
  }

  void registerTag(const std::string& name, TagHandler handler) override;
  void setFilters(Filters filters) { m_filters = std::move(filters); }
  void setScriptHooks(ScriptHooks hooks) { m_scriptHooks = std::move(hooks); }
  // The engine's generator (MT19937 seeded once with the time in seconds), shared by
  // the var tag and Lua.
  std::mt19937& randomGenerator() { return m_random; }
  bool hasTag(const std::string& name) const { return m_tags.count(name) != 0; }
  // Every registered tag name, sorted (tests and tools compare it with the tag schema).
  std::vector<std::string> tagNames() const;
  // Loads a script into the cache; name may gain ".iet". True on failure.
  bool loadScript(std::string& name);
  CScriptStore& scripts() { return m_scripts; }

  // Replaces every leading-"$" parameter value by its evaluation.
  void substitute(CScriptBlock& block);
  void restoreStatus() override;
  int previousStatus() const { return m_caret.previousStatus; }
  // True when nothing ran or the handler's place is missing.
  bool fireHandler(const CScriptBlock& handler) override;
  // An event reported by a layer, tween, sound or video (kind: layer event type).
  void onEvent(int kind, bool force, const CScriptBlock& handler) override;
  void setEventHandler(HandlerSlot slot, const CScriptBlock& handler) override { m_handlers[slot] = handler; }
  // Key bindings checked first at click waits and page stops; true when one fired.
  void setKeyBindings(std::function<bool()> check) override { m_keyBindings = std::move(check); }
  // Functions run at the start of the next update.
  void defer(std::function<void()> call) { m_deferred.push_back(std::move(call)); }
  // Runs through waits until the caret reaches index (the debugger's skip).
  void debugSkip(int index) { m_debugSkipTarget = index; }
  bool debugSkipping() const override { return m_debugSkipTarget >= 0; }

  bool controlSkip() const { return m_controlSkip; }
  void setControlSkip(bool on);
  bool avoiding() const { return m_avoiding; }
  void setAvoid(bool on);

  // Blocks executed since construction (diagnostics and benchmarks).
  std::uint64_t executedBlocks() const { return m_executedBlocks; }
  std::size_t callDepth() const { return m_callStack.size(); }
  const std::deque<CCaret>& callStack() const { return m_callStack; }
  bool rightClickActive() const { return m_rclickActive; }
  CScriptLog& logger() { return m_log; }
  // The per-code key state, nullptr without input.
  CVelmoraInput* keyInput() { return m_input ? m_input->keyState() : nullptr; }

  // IScriptHost
  IScriptVariables& variables() override { return *m_variables; }
  CScriptSettings& settings() override { return m_settings; }
  ISystemUi& systemUi() override { return *m_systemUi; }
  int charset() const override { return m_charset; }
  int now() const override { return m_now; }
  CCaret& caret() override { return m_caret; }
  int status() const override { return m_caret.status; }
  void setStatus(int status) override;
  bool jumpTo(const std::string& file, const std::string& label) override;
  bool callTo(const std::string& file, const std::string& label) override;
  bool returnFrom() override;
  void executeTag(CScriptBlock& block, bool replaying) override;
  std::vector<std::string>& macroFiles() override { return m_macroFiles; }
  bool skipping() const override;
  bool automode() const override { return m_automode; }
  void setAutomode(bool on, bool force) override;
  bool commandSkip() const override { return m_commandSkip; }
  void setCommandSkip(bool on, bool force) override;
  void setSkipAllowed(bool allowed) override;
  void requestRightClick() override { m_rclickRequested = true; }
  void requestHide() override { m_hideRequested = true; }
  void requestBacklog() override { m_backlogRequested = true; }
  int debugMode() const override { return m_log.mode(); }
  void setDebugMode(int mode) override { m_log.setMode(mode); }
  void setDebugLevel(int level) override { m_log.setLevel(level); }
  void log(int level, const char* format, ...) override;
  void logBlock(int level, const CScriptBlock& block, const char* format, ...) override;
  void reloadScripts() override;
  void reset() override;

 private:
  void registerTags();
  void resetState();
  void setSystemDefaults();
  bool callMacro(CScriptBlock& block);
  bool filterTag(CScriptBlock& block);
  int filterEvent(const CScriptBlock& handler);
  void traceTag(const CScriptBlock& original, const CScriptBlock& substituted);
  int callDepthForLog() const { return static_cast<int>(m_callStack.size()); }
  void pushCaret();
  void fireSlot(HandlerSlot slot);
  void setStatusVariable(const char* name, int value);
  // The hide mode's layers (the "hide" tag's list): hidden on entering status 5, and
  // exactly those shown again on leaving it.
  void hideListedLayers();
  void showHiddenLayers();
  // The avoid picture, drawn over everything while the avoid mode is on.
  void showAvoidPicture();
  void removeAvoidPicture();

  // The frame.
  bool applyKeyActions();
  void runScriptLoop();
  bool stepRunning();
  bool stepWaiting();
  bool handleWaitInputs();
  void noteReadMark();
  bool stepHidden();
  bool decided(int role) const { return m_input && m_input->roleDecided(role); }
  void leaveRightClick();
  void endDebugSkip();
  void showDebugReloadNotice();

  // Members in construction order; released in reverse.
  std::unique_ptr<IRoleInput> m_input;
  std::unique_ptr<CStage> m_stage;
  bool m_headless;
  const CConfiguration* m_configuration;
  std::shared_ptr<CLayerRecords> m_layerRecords = std::make_shared<CLayerRecords>();
  std::unique_ptr<CTransitionTags> m_transitionTags;
  std::unique_ptr<ISystemUi> m_systemUi;
  int m_charset;
  std::unordered_map<std::string, TagHandler> m_tags;
  Filters m_filters;
  ScriptHooks m_scriptHooks;
  std::mt19937 m_random;
  CScriptSettings m_settings;
  bool m_automode = false;
  bool m_commandSkip = false;
  bool m_controlSkip = false;
  bool m_avoiding = false;
  std::unique_ptr<IScriptVariables> m_variables;
  std::vector<std::function<void()>> m_deferred;
  std::function<bool()> m_keyBindings;
  CScriptStore m_scripts;
  std::vector<std::string> m_macroFiles;
  CCaret m_caret;
  std::deque<CCaret> m_callStack;
  std::deque<CScriptBlock> m_deferredHandlers;
  std::vector<std::weak_ptr<IDisplayObject>> m_hiddenByHide;
  std::shared_ptr<ISurface> m_avoidSurface;
  bool m_rclickRequested = false;
  bool m_rclickActive = false;
  bool m_rclickLeaveRequested = false;
  int m_rclickExtraDepth = 0;
  bool m_hideRequested = false;
  bool m_backlogRequested = false;
  CScriptLog m_log;
  int m_debugSkipTarget = -1;
  std::array<CScriptBlock, HANDLER_SLOT_COUNT> m_handlers;
  std::map<int, CScriptBlock> m_buttonHandlers;
  std::array<bool, 2> m_firedThisFrame{};
  int m_now = 0;
  std::uint64_t m_executedBlocks = 0;
  std::unique_ptr<CControlTags> m_controlTags;
  std::unique_ptr<CModeTags> m_modeTags;
  std::unique_ptr<CSystemTags> m_systemTags;
};

}  // namespace velmora
