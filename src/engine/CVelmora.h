// CVelmora: the engine. It owns the subsystems, keeps the tag table through which every
// scenario tag runs (filled from the table of tag families), holds the script position
// and call stack, the status machine and the handler slots, and advances the scenario
// once per frame in update. Subsystems join the frame as registered frame participants
// and hold the script through registered wait sources; the engine only dispatches.
// Invariants: the call stack and the local variable frames grow and shrink together;
// status 13 ignores every change but its own release; the log is indented by the
// call-stack depth; a tag name belongs to the first family that registered it.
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
#include "display/CHideMode.h"
#include "display/CLayerRecords.h"
#include "display/CStage.h"
#include "engine/CEngineSaveChunk.h"
#include "engine/CRightClickRoutine.h"
#include "engine/CTagTable.h"
#include "engine/IWindowEngine.h"
#include "save/CSaveChunks.h"
#include "script/CCaret.h"
#include "script/CScriptLog.h"
#include "script/CScriptSettings.h"
#include "script/CScriptStore.h"
#include "script/IEngineBacklog.h"
#include "script/IEngineText.h"
#include "script/IEventHost.h"
#include "script/IFrameParticipant.h"
#include "script/IRoleInput.h"
#include "script/IScriptHost.h"
#include "script/IScriptVariables.h"
#include "script/ISystemUi.h"
#include "script/IWaitSource.h"

namespace velmora {

class CFileFactory;
class CFrameStep;
class CSaveData;
class CStageOverlay;
class CVariablesSaveChunk;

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
    // Registers the tags of units outside the engine's families once those are
    // installed (the family "extension"; a name a family has is refused).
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
  // The family of tags registered after the engine's own families (Services::installTags,
  // the Lua bridge...); they are not checked against the tag schema.
  static constexpr const char* kExtensionFamily = "extension";
  // The wait source of a running transition (status 2).
  static constexpr const char* kTransitionWait = "transition";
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
  // The window is closing without the script's exit: the autosave of the close.
  void requestAutosave() override;
  void inputEvent(const platform::WindowEvent& event) override;
  bool usesSoftwareRenderer() const override {
    return !m_headless && m_stage && m_stage->isSoftwareRendering();
  }
  // nullptr when the engine draws nothing.
  CStage* stage() { return m_stage.get(); }
  // nullptr when the engine has no input.
  IRoleInput* roleInput() { return m_input.get(); }
  const CConfiguration& configuration() const { return *m_configuration; }
  // The text family hands the engine its message layers' answers to the var tag.
  void setText(IEngineText* text) { m_text = text; }
  IEngineText* text() { return m_text; }
  void setBacklog(IEngineBacklog* backlog) { m_backlog = backlog; }
  IEngineBacklog* backlog() { return m_backlog; }
  bool headless() const { return m_headless; }
  CLayerRecords& layerRecords() { return *m_layerRecords; }
  const std::shared_ptr<CLayerRecords>& sharedLayerRecords() const { return m_layerRecords; }
  // Per-button window-button handlers (the default one is HANDLER_WINDOW_BUTTON).
  void setWindowButtonHandler(int button, const CScriptBlock& handler) override {
    if (handler.name().empty())
      m_buttonHandlers.erase(button);
    else
      m_buttonHandlers[button] = handler;
  }

  // Registers name for the family being installed ("extension" once the engine is
  // built); a name already registered is refused with a log line and kept in tagErrors,
  // as is a tag of an engine family that the tag schema does not declare in that family.
  void registerTag(const std::string& name, TagHandler handler) override;
  void setFilters(Filters filters) { m_filters = std::move(filters); }
  void setScriptHooks(ScriptHooks hooks) { m_scriptHooks = std::move(hooks); }
  // The engine's generator (MT19937 seeded once with the time in seconds), shared by
  // the var tag and Lua.
  std::mt19937& randomGenerator() { return m_random; }
  bool hasTag(const std::string& name) const { return m_tags.has(name); }
  // Every registered tag name, sorted (tests and tools compare it with the tag schema).
  std::vector<std::string> tagNames() const { return m_tags.names(); }
  const CTagTable& tags() const { return m_tags; }
  // The registrations refused since construction (a start-up error each).
  const std::vector<std::string>& tagErrors() const { return m_tagErrors; }

  // Subsystems join every frame at their slot of the frame's order, after what registered
  // at that slot before them (see ARCHITECTURE.md for the whole order). The engine does
  // not own them; they stay registered as long as the engine lives. One registered while
  // a frame runs joins that frame when its slot is still to come.
  void registerFrameParticipant(IFrameParticipant* participant, FrameSlot slot = FrameSlot::Late);
  // Wait sources by name ("text", "sound", "video", "transition"...); nullptr removes one.
  void registerWaitSource(const std::string& name, IWaitSource* source);
  // The var tag's functions that a subsystem answers ("get_sound_info" by sound); the
  // answer returns true when it cannot answer. A name registered again is replaced.
  using VarFunction = std::function<bool(const CScriptBlock& block)>;
  void registerVarFunction(const std::string& name, VarFunction answer) {
    m_varFunctions[name] = std::move(answer);
  }
  // True when no subsystem answers the function or its answer fails.
  bool answerVarFunction(const std::string& name, const CScriptBlock& block) const;
  // The handlers of a subsystem's own events ("setonsoundfinish" belongs to the sound
  // playing): the event family hands the blocks of those tags to the owner registered
  // under the subsystem's name.
  struct THandlerOwner {
    std::function<void(CScriptBlock& block)> set;
    std::function<void(CScriptBlock& block)> remove;
  };
  void registerHandlerOwner(const std::string& name, THandlerOwner owner) {
    m_handlerOwners[name] = std::move(owner);
  }
  // nullptr when no subsystem of that name keeps its handlers.
  const THandlerOwner* handlerOwner(const std::string& name) const;
  // The voices played on the current text page, handed over once when the page ends
  // (sound records them, the backlog keeps them); empty without sound.
  using VoicePageSource = std::function<std::vector<CScriptBlock>()>;
  void setVoicePageSource(VoicePageSource source) { m_voicePageSource = std::move(source); }
  std::vector<CScriptBlock> takeVoicePage() const {
    return m_voicePageSource ? m_voicePageSource() : std::vector<CScriptBlock>{};
  }
  // The game's save state: one chunk per participant (the variables and the layer
  // records from the start; subsystems add theirs). False when the id is taken.
  bool registerSaveParticipant(ISaveParticipant* participant) { return m_saveChunks.add(participant); }
  CSerializer::Image writeSaveState() const { return m_saveChunks.write(); }
  // Reads every chunk a participant knows; the rest is skipped with a log line. True
  // when the image is no save state.
  bool readSaveState(const CSerializer::Image& image);
  // Every participant's afterLoad (a load calls it once the layers are rebuilt).
  void afterLoad() { m_saveChunks.afterLoad(); }
  // The engine's own saved state (CVelmoraSave.cpp): taken for a save, applied by a load.
  CEngineSaveChunk::TState saveState() const;
  void applySaveState(CEngineSaveChunk::TState state);
  // The save files, their triggers and the save tags.
  CSaveData& saveData() { return *m_saveData; }
  std::deque<CCaret>& mutableCallStack() { return m_callStack; }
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
  std::string currentFile() const override { return m_caret.file; }
  // Functions run at the start of the next update.
  void defer(std::function<void()> call) { m_deferred.push_back(std::move(call)); }
  // Runs through waits until the caret reaches index (the debugger's skip).
  void debugSkip(int index) { m_debugSkipTarget = index; }
  bool debugSkipping() const override { return m_debugSkipTarget >= 0; }

  bool controlSkip() const { return m_controlSkip; }
  void setControlSkip(bool on);
  bool avoiding() const { return m_avoiding; }
  bool avoidPictureShown() const;
  void setAvoid(bool on);

  // Blocks executed since construction (diagnostics and benchmarks).
  std::uint64_t executedBlocks() const { return m_executedBlocks; }
  std::size_t callDepth() const { return m_callStack.size(); }
  const std::deque<CCaret>& callStack() const { return m_callStack; }
  bool rightClickActive() const { return m_rightClick.active(); }
  CScriptLog& logger() { return m_log; }
  // The per-code key state, nullptr without input.
  CVelmoraInput* keyInput() { return m_input ? m_input->keyState() : nullptr; }

  // IScriptHost
  IScriptVariables& variables() override { return *m_variables; }
  CScriptSettings& settings() override { return m_settings; }
  ISystemUi& systemUi() override { return *m_systemUi; }
  int charset() const override { return m_charset; }
  int now() const override { return m_now; }
  IWaitSource* waitSource(const std::string& name) const override;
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
  void requestRightClick() override { m_rightClick.request(); }
  void requestHide() override { m_hideRequested = true; }
  void requestBacklog() override { m_backlogRequested = true; }
  int debugMode() const override { return m_log.mode(); }
  void setDebugMode(int mode) override { m_log.setMode(mode); }
  void setDebugLevel(int level) override { m_log.setLevel(level); }
  void log(int level, const char* format, ...) override;
  void logBlock(int level, const CScriptBlock& block, const char* format, ...) override;
  void beginWait(const std::string& source, const std::string& target) override;
  void endWait(const std::string& source) override;
  void reloadScripts() override;
  void reset() override;

 private:
  void installTagFamilies(const std::function<void(CVelmora& engine)>& extension);
  void checkAgainstSchema(const std::string& name);
  void reportTagError(std::string error);
  void registerFrameSteps();
  void resetState();
  bool callMacro(CScriptBlock& block);
  bool filterTag(CScriptBlock& block);
  int filterEvent(const CScriptBlock& handler);
  void traceTag(const CScriptBlock& original, const CScriptBlock& substituted);
  int callDepthForLog() const { return static_cast<int>(m_callStack.size()); }
  void pushCaret();
  void fireSlot(HandlerSlot slot);
  void setStatusVariable(const char* name, int value);
  void followTouchHold();
  // The avoid picture, drawn over everything while the avoid mode is on.
  void showAvoidPicture();
  void removeAvoidPicture();
  // Whether every wait of the caret on a source is over; skipWaits finishes them.
  bool waitsOver();
  void skipWaits();
  void frameBookkeeping();
  void addFrameStep(FrameSlot slot, std::unique_ptr<CFrameStep> step);
  // Calls each participant in the frame's order; indexed, so that one registered meanwhile
  // at a later place joins this pass.
  template <typename Call>
  void forEachParticipant(Call call) {
    for (auto& slot : m_participants) {
      for (std::size_t i = 0; i < slot.size(); ++i) call(*slot[i]);
    }
  }

  // The frame.
  bool applyKeyActions();
  void runScriptLoop();
  bool stepRunning();
  bool stepWaiting();
  // Whether a voice of the channels automode waits for still plays.
  bool syncedVoicePlaying();
  bool handleWaitInputs();
  void noteReadMark();
  bool stepHidden();
  bool decided(int role) const { return m_input && m_input->roleDecided(role); }
  void endDebugSkip();
  void showDebugReloadNotice();

  // Members in construction order; released in reverse.
  std::unique_ptr<IRoleInput> m_input;
  std::unique_ptr<CStage> m_stage;
  bool m_headless;
  const CConfiguration* m_configuration;
  std::shared_ptr<CLayerRecords> m_layerRecords = std::make_shared<CLayerRecords>();
  std::unique_ptr<CStageOverlay> m_avoidOverlay;
  CHideMode m_hideMode;
  std::unique_ptr<ISystemUi> m_systemUi;
  int m_charset;
  CTagTable m_tags;
  std::string m_installingFamily;
  std::vector<std::string> m_tagErrors;
  std::vector<std::unique_ptr<CFrameStep>> m_frameSteps;
  std::array<std::vector<IFrameParticipant*>, kFrameSlotCount> m_participants;
  std::unordered_map<std::string, IWaitSource*> m_waitSources;
  std::unordered_map<std::string, VarFunction> m_varFunctions;
  std::unordered_map<std::string, THandlerOwner> m_handlerOwners;
  VoicePageSource m_voicePageSource;
  CSaveChunks m_saveChunks;
  std::unique_ptr<CVariablesSaveChunk> m_variablesChunk;
  std::unique_ptr<CEngineSaveChunk> m_engineChunk;
  std::unique_ptr<CSaveData> m_saveData;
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
  CRightClickRoutine m_rightClick{*this};
  bool m_hideRequested = false;
  bool m_backlogRequested = false;
  CScriptLog m_log;
  int m_debugSkipTarget = -1;
  std::array<CScriptBlock, HANDLER_SLOT_COUNT> m_handlers;
  std::map<int, CScriptBlock> m_buttonHandlers;
  std::array<bool, 2> m_firedThisFrame{};
  int m_now = 0;
  std::uint64_t m_executedBlocks = 0;
  // What the tag families keep alive; released first, while everything they use exists.
  std::vector<std::shared_ptr<void>> m_families;
  IEngineText* m_text = nullptr;
  IEngineBacklog* m_backlog = nullptr;
};

}  // namespace velmora
