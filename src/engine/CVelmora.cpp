// The engine core: construction, boot, tag dispatch with "$" substitution, macros, the
// call stack, the status machine, event handlers and the modes. The per-frame update
// and the script loop live in CVelmoraFrame.cpp.
#include "engine/CVelmora.h"

#include <algorithm>

#include "display/CStageOverlay.h"
#include "display/CTweenRegistry.h"
#include "engine/CFrameStep.h"
#include "engine/CSystemVariables.h"
#include "engine/TagFamilies.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "script/CVariablesSaveChunk.h"
#include "script/TagSchema.h"

namespace velmora {

namespace {

// True for names starting with the script block's internal prefix. Such names are never traced,
// and the schema never checks them.
bool isInternalName(const std::string& name) {
  return !name.empty() && name[0] == CScriptBlock::kInternalPrefix;
}

// Falls back to the pack-file factory when the caller supplied no file factory.
std::shared_ptr<CFileFactory> filesOrDefault(std::shared_ptr<CFileFactory> files) {
  return files ? files : std::make_shared<CVelmoraPackFileFactory>();
}

}  // namespace

// The initializer list follows the member declaration order. Every optional service gets its
// default here, and the random generator is seeded once with the time in seconds.
CVelmora::CVelmora(Services services)
    : m_input(std::move(services.input)),
      m_stage(std::move(services.stage)),
      m_headless(services.headless),
      m_configuration(services.configuration ? services.configuration : &CConfiguration::empty()),
      m_systemUi(services.systemUi ? std::move(services.systemUi) : std::make_unique<CHeadlessSystemUi>()),
      m_charset(defaultCharset()),
      m_random(static_cast<std::mt19937::result_type>(std::time(nullptr))),
      m_variables(std::move(services.variables)),
      m_scripts(m_charset, filesOrDefault(std::move(services.files)), std::move(services.parser)),
      m_log(m_charset) {
  // Script store reports go through the engine log, so they are indented by the current call depth
  // like every other log line.
  m_scripts.setReporter([this](int level, const std::string& text) {
    m_log.log(level, callDepthForLog(), "%s", text.c_str());
  });
  m_macroFiles = {"macro.iet"};
  // An avoid overlay exists only when there is a stage; the avoid-picture methods check for it
  // before using it.
  if (m_stage) m_avoidOverlay = std::make_unique<CStageOverlay>(*m_stage);
  // The engine's own frame steps are registered before any family installs. Participants are
  // appended per slot, so the engine's steps run first within each slot.
  registerFrameSteps();
  // The variables chunk is added before the layer records chunk, which sets the order of those two
  // chunks in the save state.
  m_variablesChunk = std::make_unique<CVariablesSaveChunk>(*m_variables);
  m_saveChunks.add(m_variablesChunk.get());
  m_saveChunks.add(m_layerRecords.get());
  installTagFamilies(services.installTags);
  windowResized();
}

CVelmora::~CVelmora() {
  // The process-wide registry and the stage must not call into the families afterwards.
  CTweenRegistry::instance().setEndReport({});
  if (m_stage) m_stage->setLayerEvents({}, {});
  m_keyBindings = {};
  // The families are released here explicitly, before any other member is destroyed.
  m_families.clear();
}

void CVelmora::registerTag(const std::string& name, TagHandler handler) {
  std::string error;
  // A name that is already registered makes add fail. The error is logged and kept, and the schema
  // check is skipped.
  if (!m_tags.add(m_installingFamily, name, std::move(handler), error)) {
    reportTagError(std::move(error));
    return;
  }
  // Only tags from the engine's own families are checked against the schema. Extension tags and
  // internal names are exempt.
  if (m_installingFamily != kExtensionFamily && !isInternalName(name)) checkAgainstSchema(name);
}

// The engine's own tags are exactly those the schema declares, each in its family: a
// tag the schema does not know (or places elsewhere) is a start-up error, though it runs.
void CVelmora::checkAgainstSchema(const std::string& name) {
  const TTagSchema* schema = findTagSchema(name);
  if (!schema) {
    reportTagError("タグ \"" + name + "\" (" + m_installingFamily + ") はタグスキーマにありません。");
  } else if (m_installingFamily != schema->family) {
    reportTagError("タグ \"" + name + "\" は " + m_installingFamily +
                   " で登録されましたが、タグスキーマでは " + schema->family + " のタグです。");
  }
}

// Each refused or mismatched registration is logged at level 1 and also kept for tagErrors.
void CVelmora::reportTagError(std::string error) {
  log(1, "%s", error.c_str());
  m_tagErrors.push_back(std::move(error));
}

void CVelmora::installTagFamilies(const std::function<void(CVelmora& engine)>& extension) {
  for (const TTagFamily& family : engineTagFamilies()) {
    m_installingFamily = family.name;
    // A family whose install returns a non-null object has that object kept alive in m_families; a
    // null return keeps nothing.
    if (std::shared_ptr<void> kept = family.install(*this)) m_families.push_back(std::move(kept));
  }
  // Setting the family to "extension" makes every later registerTag call count as an extension
  // tag, including calls made after construction.
  m_installingFamily = kExtensionFamily;
  if (extension) extension(*this);
}

// The engine's own places in the frame's order: tweens advance, input is sampled (not
// under a dialog), the stage runs its logic pass, the engine's bookkeeping and deferred
// calls run, the cursor follows its rules. Subsystems fill the slots between and after.
void CVelmora::registerFrameSteps() {
  CTweenRegistry& tweens = CTweenRegistry::instance();
  // When a tween ends, its handler entries are copied into a block named "handler" and fired as a
  // forced kind-0 event, which skips the once-per-frame limit.
  tweens.setEndReport([this](const CTweenRegistry::Handler& handler) {
    CScriptBlock block("handler");
    for (const auto& entry : handler) block.set(entry.first, entry.second);
    onEvent(0, true, block);
  });
  addFrameStep(FrameSlot::Tweens,
               std::make_unique<CFrameStep>([&tweens](std::uint32_t now) { tweens.update(now); }));
  if (m_input) {
    addFrameStep(FrameSlot::Input, std::make_unique<CFrameStep>(
                                       [this](std::uint32_t now) {
                                         // Input is not sampled while the status is STATUS_DIALOG.
                                         if (m_caret.status != STATUS_DIALOG)
                                           m_input->update(static_cast<int>(now));
                                       },
                                       nullptr,
                                       [this] {
                                         // On a participant reset, input roles are cleared and the
                                         // cursor is shown again.
                                         m_input->resetRoles();
                                         m_input->showCursor();
                                       }));
  }
  if (m_stage) {
    // The same logic pass is passed for both of the step's first two callbacks.
    auto logicPass = [this](std::uint32_t) { m_stage->updateFrame(); };
    addFrameStep(FrameSlot::Stage, std::make_unique<CFrameStep>(logicPass, logicPass, [this] {
                   // The boot script starts on an empty stage.
                   m_hideMode.forget();
                   // The hide-mode record is forgotten before the layers are discarded, and the
                   // layer records are cleared with the layers.
                   m_stage->discardLayers();
                   m_layerRecords->clear();
                 }));
  }
  addFrameStep(FrameSlot::Bookkeeping,
               std::make_unique<CFrameStep>([this](std::uint32_t) { frameBookkeeping(); }));
  if (m_input) {
    addFrameStep(FrameSlot::Cursor, std::make_unique<CFrameStep>([this](std::uint32_t now) {
                   m_input->updateCursor(static_cast<int>(now));
                 }));
  }
}

void CVelmora::addFrameStep(FrameSlot slot, std::unique_ptr<CFrameStep> step) {
  // The step is registered as a participant through a raw pointer, while ownership stays with
  // m_frameSteps.
  registerFrameParticipant(step.get(), slot);
  m_frameSteps.push_back(std::move(step));
}

void CVelmora::registerFrameParticipant(IFrameParticipant* participant, FrameSlot slot) {
  m_participants[static_cast<std::size_t>(slot)].push_back(participant);
}

bool CVelmora::readSaveState(const CSerializer::Image& image) {
  // Each line reported while reading the save state, such as a skipped chunk, is logged at level
  // 1.
  return m_saveChunks.read(image, [this](const std::string& line) { log(1, "%s", line.c_str()); });
}

void CVelmora::registerWaitSource(const std::string& name, IWaitSource* source) {
  if (source) {
    // A non-null source replaces any earlier source of the same name; a null source unregisters
    // that name.
    m_waitSources[name] = source;
  } else {
    m_waitSources.erase(name);
  }
}

IWaitSource* CVelmora::waitSource(const std::string& name) const {
  const auto found = m_waitSources.find(name);
  return found == m_waitSources.end() ? nullptr : found->second;
}

void CVelmora::beginWait(const std::string& source, const std::string& target) {
  m_caret.waits.push_back(CCaret::TWaitOn{source, target});
}

void CVelmora::endWait(const std::string& source) {
  auto& waits = m_caret.waits;
  // Every wait on this source is removed, whatever its target.
  waits.erase(std::remove_if(waits.begin(), waits.end(),
                             [&source](const CCaret::TWaitOn& wait) { return wait.source == source; }),
              waits.end());
}

// ---------------------------------------------------------------------------
// Boot

void CVelmora::resetState() {
  m_automode = false;
  m_commandSkip = false;
  m_controlSkip = false;
  // The picture is removed before the flag is cleared, so no avoid picture outlives a boot.
  if (m_avoiding) removeAvoidPicture();
  m_avoiding = false;
  // The status variables follow the modes, which every boot (a reset too) switches off.
  CSystemVariables::clearModeStatus(*m_variables);
  m_settings = CScriptSettings();
  m_deferred.clear();
  m_macroFiles = {"macro.iet"};
  // The local frames belong to the calls being discarded.
  for (std::size_t i = 0; i < m_callStack.size(); ++i) m_variables->popFrame();
  m_callStack.clear();
  m_deferredHandlers.clear();
  m_caret = CCaret();
  m_rightClick.reset();
  m_hideRequested = m_backlogRequested = false;
  m_debugSkipTarget = -1;
  const CConfiguration& configuration = *m_configuration;
  m_log.setMode(configuration.getInt("ini.DebugMode"));
  m_log.setLevel(configuration.getInt("ini.DebugLevel"));
  // Every handler slot is emptied, so no event handler survives a boot.
  for (CScriptBlock& handler : m_handlers) handler = CScriptBlock();
  m_buttonHandlers.clear();
  m_firedThisFrame = {};
  // Every participant resets in frame order; the script boot hook runs last, after everything else
  // is reset.
  forEachParticipant([](IFrameParticipant& participant) { participant.reset(); });
  if (m_scriptHooks.boot) m_scriptHooks.boot();
}

bool CVelmora::boot(bool keepVariables) {
  std::string bootName = m_configuration->getString("ini.Boot");
  // An empty "ini.Boot" falls back to "main.iet".
  if (bootName.empty()) bootName = "main.iet";
  resetState();
  m_caret.file = bootName;
  // Variables get their defaults only on a fresh boot; with keepVariables they stay as they are.
  if (!keepVariables) CSystemVariables::setDefaults(*m_variables, *m_configuration);
  // loadScript returns true on failure, so boot returns false on success.
  if (loadScript(bootName)) return true;
  m_caret.file = bootName;
  return false;
}

void CVelmora::reset() {
  boot(true);
  // A reset keeps the variables through the boot, then erases only the game variables.
  m_variables->eraseGameVariables();
}

bool CVelmora::loadScript(std::string& name) {
  return m_scripts.load(name);
}

void CVelmora::reloadScripts() {
  m_scripts.clear();
  for (const CCaret& caret : m_callStack) {
    // Each name is copied because loadScript may add ".iet" to the name it is given.
    std::string name = caret.file;
    if (!name.empty()) loadScript(name);
  }
  std::string name = m_caret.file;
  if (!name.empty()) loadScript(name);
}

// ---------------------------------------------------------------------------
// Tags

void CVelmora::substitute(CScriptBlock& block) {
  for (auto& [name, value] : block.parameters()) {
    if (value.empty() || value[0] != '$') continue;
    // The number of leading '$' characters sets how many times the rest of the value is evaluated.
    // For example, "$$a" gives rounds 2: "a" is computed, and then its result is computed again.
    const std::size_t rounds =
        value.find_first_not_of('$') == std::string::npos ? value.size() : value.find_first_not_of('$');
    std::string text = value.substr(rounds);
    for (std::size_t round = 0; round < rounds; ++round) text = m_variables->compute(text);
    value = std::move(text);
  }
}

void CVelmora::traceTag(const CScriptBlock& original, const CScriptBlock& substituted) {
  std::string parameters;
  for (const auto& [name, value] : original.parameters()) {
    if (isInternalName(name)) continue;
    parameters += " " + name + "=\"" + value + "\"";
    // A parameter that was substituted is traced with its result in parentheses after its raw
    // value.
    if (!value.empty() && value[0] == '$') parameters += "(" + substituted.get(name) + ")";
  }
  const int line = original.line();
  // The line number chooses the label. A positive line uses the caret's file, 0 prints no place,
  // and a negative line uses the block's own file; for example, -12 prints "file(12)".
  if (line >= 1) {
    log(3, "%s(%d): [%s%s]", m_caret.file.c_str(), line, original.name().c_str(), parameters.c_str());
  } else if (line == 0) {
    log(3, "[%s%s]", original.name().c_str(), parameters.c_str());
  } else {
    log(3, "%s(%d): [%s%s]", original.file().c_str(), -line, original.name().c_str(), parameters.c_str());
  }
}

void CVelmora::executeTag(CScriptBlock& block, bool replaying) {
  if (block.name().empty()) return;
  ++m_executedBlocks;
  // Tracing is skipped while replaying and for internal tags, and it needs log level 3.
  const bool trace = !replaying && m_log.enabled(3) && !isInternalName(block.name());
  if (trace) {
    // The block is copied before substitution only when it will be traced, so untraced tags pay
    // for no copy.
    const CScriptBlock original = block;
    substitute(block);
    traceTag(original, block);
  } else {
    substitute(block);
  }
  // The tag filter sees only blocks whose line is 0 or more. A consumed block is not run at all.
  if (block.line() >= 0 && filterTag(block)) return;
  if (const TagHandler* handler = m_tags.find(block.name())) {
    (*handler)(block, replaying);
    return;
  }
  // A name with no handler is tried as a macro, and is logged as unknown only if no macro file has
  // the label.
  if (!callMacro(block)) logBlock(1, block, "未知のタグ、または未定義のマクロです。");
}

bool CVelmora::filterTag(CScriptBlock& block) {
  if (!m_filters.tag) return false;
  std::string error;
  const bool consumed = m_filters.tag(block, error);
  // A filter that reports an error is logged and treated as if it had not consumed the block.
  if (error.empty()) return consumed;
  log(1, "[Lua] TagFilter %s: %s", block.name().c_str(), error.c_str());
  return false;
}

int CVelmora::filterEvent(const CScriptBlock& handler) {
  if (!m_filters.event) return 0;
  std::string error;
  const int result = m_filters.event(handler, error);
  // An event filter error is logged, and the event is treated as not handled (0).
  if (error.empty()) return result;
  log(1, "[Lua] EventFilter %s: %s", handler.name().c_str(), error.c_str());
  return 0;
}

bool CVelmora::callMacro(CScriptBlock& block) {
  // Macro files are searched from the last to the first, so a file added later overrides the same
  // label in an earlier one.
  for (auto file = m_macroFiles.rbegin(); file != m_macroFiles.rend(); ++file) {
    if (callTo(*file, block.name())) continue;
    // callTo has already pushed a new variable frame, so the tag's parameters become locals of the
    // macro call.
    for (const auto& [name, value] : block.parameters()) m_variables->setLocal(name, value);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Moving the caret

bool CVelmora::jumpTo(const std::string& file, const std::string& label) {
  // An empty file means the current file; if that is also empty, the jump fails.
  std::string name = file.empty() ? m_caret.file : file;
  if (name.empty() || loadScript(name)) return true;
  int index = 0;
  if (!label.empty()) {
    index = m_scripts.labelIndex(name, label);
    // A missing label fails the jump and leaves the caret untouched.
    if (index < 0) return true;
  }
  m_caret.file = name;
  m_caret.index = index;
  m_caret.resetWait();
  // A jump out of a wait (an event handler) resumes the script.
  const int status = m_caret.status;
  // Jumping out of a click wait, a page stop or a wait switches the status to STATUS_RUN. Other
  // statuses are left as they are.
  if (status == STATUS_CLICK_WAIT || status == STATUS_PAGE_STOP || status == STATUS_WAIT)
    setStatus(STATUS_RUN);
  return false;
}

bool CVelmora::callTo(const std::string& file, const std::string& label) {
  // When the call stack is at kMaxCallDepth, the call is logged and refused, and nothing is
  // pushed.
  if (m_callStack.size() >= kMaxCallDepth) {
    log(1, "サブルーチンの呼び出しが深すぎます（上限 %d 段）。%s のラベル \"%s\" は呼び出されません。",
        static_cast<int>(kMaxCallDepth), file.empty() ? m_caret.file.c_str() : file.c_str(), label.c_str());
    return true;
  }
  m_callStack.push_back(m_caret);
  // The new position starts with no injected tags. If the jump fails, the caller's injected tags
  // are moved back from the pushed copy before it is popped.
  m_caret.injected.clear();
  if (jumpTo(file, label)) {
    m_caret.injected = std::move(m_callStack.back().injected);
    m_callStack.pop_back();
    return true;
  }
  m_rightClick.noteCall();
  // A variable frame is pushed only on success, matching the call-stack push.
  m_variables->pushFrame();
  return false;
}

void CVelmora::pushCaret() {
  // At the depth limit this returns silently, and the caret is left as it was.
  if (m_callStack.size() >= kMaxCallDepth) return;
  m_callStack.push_back(m_caret);
  m_rightClick.noteCall();
  m_variables->pushFrame();
  // The fresh caret has no file, so the next step returns to the pushed position once its injected
  // tags have run.
  m_caret = CCaret();
}

bool CVelmora::returnFrom() {
  // An empty stack returns true, meaning there is nothing to return to.
  if (m_callStack.empty()) return true;
  const bool locked = m_caret.status == STATUS_LOCKED;
  const int status = m_caret.status;
  const int previous = m_caret.previousStatus;
  m_caret = std::move(m_callStack.back());
  m_callStack.pop_back();
  // A locked status and its previous status carry over into the restored caret, so a return cannot
  // release the lock.
  if (locked) {
    m_caret.status = status;
    m_caret.previousStatus = previous;
  }
  m_rightClick.noteReturn();
  m_variables->popFrame();
  return false;
}

// ---------------------------------------------------------------------------
// Status

void CVelmora::setStatus(int status) {
  // While the status is STATUS_LOCKED, every change through this method is ignored and
  // previousStatus stays as it is.
  if (m_caret.status == STATUS_LOCKED) return;
  m_caret.previousStatus = m_caret.status;
  m_caret.status = status;
  switch (status) {
    case STATUS_RUN:
      // clickWaitOut fires only on the change from a click wait to running.
      if (m_caret.previousStatus == STATUS_CLICK_WAIT && m_scriptHooks.clickWaitOut)
        m_scriptHooks.clickWaitOut();
      m_caret.resetWait();
      break;
    case STATUS_CLICK_WAIT:
      if (m_scriptHooks.clickWaitIn) m_scriptHooks.clickWaitIn();
      break;
    case STATUS_HIDDEN:
      // Hiding the stage happens only on the first entry into the hidden status, but
      // HANDLER_HIDE_IN fires on every entry.
      if (m_caret.previousStatus != STATUS_HIDDEN && m_stage)
        m_hideMode.hide(*m_stage, m_settings.hiddenOnHide);
      fireSlot(HANDLER_HIDE_IN);
      break;
    case STATUS_BACKLOG:
      fireSlot(HANDLER_BACKLOG_IN);
      break;
    default:
      break;
  }
}

void CVelmora::restoreStatus() {
  if (m_caret.status == STATUS_LOCKED) return;
  const int left = m_caret.status;
  m_caret.status = m_caret.previousStatus;
  std::deque<CScriptBlock> held;
  // The held handlers are swapped out first, so handlers deferred while these fire go into a new
  // queue. The held ones then fire newest first.
  held.swap(m_deferredHandlers);
  for (auto handler = held.rbegin(); handler != held.rend(); ++handler) fireHandler(*handler);
  // The stage is shown again only if the restored status is not hidden too. HANDLER_HIDE_OUT fires
  // either way when leaving the hidden status.
  if (left == STATUS_HIDDEN && m_caret.status != STATUS_HIDDEN) m_hideMode.showAgain();
  if (left == STATUS_HIDDEN) fireSlot(HANDLER_HIDE_OUT);
  if (left == STATUS_BACKLOG) fireSlot(HANDLER_BACKLOG_OUT);
}

// ---------------------------------------------------------------------------
// Event handlers

bool CVelmora::fireHandler(const CScriptBlock& handler) {
  // An empty slot counts as nothing ran.
  if (handler.name().empty()) return true;
  switch (filterEvent(handler)) {
    case 1:
      return false;
    case 2:
      return true;
    default:
      break;
  }
  const bool hasPlace = handler.has("file") || handler.has("label");
  if (hasPlace) {
    // A "call" value other than "0" makes a subroutine call; otherwise the handler jumps.
    const bool call = handler.has("call") && handler.get("call") != "0";
    const std::string& file = handler.get("file");
    const std::string& label = handler.get("label");
    if (call ? callTo(file, label) : jumpTo(file, label)) {
      logBlock(1, handler, "指定された場所は見つかりません。");  // the event is left unhandled
      return true;
    }
  } else if (handler.has("handler")) {
    // The tag runs as a subroutine: the empty caret returns to the script after it.
    pushCaret();
  }
  // The handler tag is a copy of the block, renamed after its "handler" value and queued on the
  // caret. After a jump or call it runs at the new place.
  if (handler.has("handler")) {
    CScriptBlock tag = handler;
    tag.setName(handler.get("handler"));
    m_caret.injected.push_back(std::move(tag));
  }
  return false;
}

void CVelmora::fireSlot(HandlerSlot slot) {
  fireHandler(m_handlers[slot]);
}

void CVelmora::onEvent(int kind, bool force, const CScriptBlock& handler) {
  // While avoid mode is on, events are dropped rather than deferred.
  if (m_avoiding) return;
  // Unless forced, event kinds 0 and 1 fire at most once each until m_firedThisFrame is cleared.
  if (!force && (kind == 0 || kind == 1)) {
    if (m_firedThisFrame[kind]) return;
    m_firedThisFrame[kind] = true;
  }
  const int status = m_caret.status;
  if (status == STATUS_RUN || status == STATUS_CLICK_WAIT || status == STATUS_PAGE_STOP ||
      status == STATUS_WAIT) {
    fireHandler(handler);
  } else {
    // In any other status, the handler waits in m_deferredHandlers until restoreStatus.
    m_deferredHandlers.push_back(handler);
  }
}

// ---------------------------------------------------------------------------
// Modes

void CVelmora::setStatusVariable(const char* name, int value) {
  m_variables->setInt(name, value);
}

bool CVelmora::skipping() const {
  // A debug skip counts as skipping even when skipping is not allowed.
  return (m_settings.skipAllowed && (m_commandSkip || m_controlSkip)) || debugSkipping();
}

void CVelmora::setAutomode(bool on, bool force) {
  if (on == m_automode) return;
  // Force overrides automodeAllowed only when turning automode on; turning it off is never
  // refused.
  if (on && !force && !m_settings.automodeAllowed) return;
  m_automode = on;
  setStatusVariable("s.status.automode", on ? 1 : 0);
  // Leaving automode clears the wait deadline only when no wait flag still holds the caret.
  if (!on && !m_caret.anyWaitFlag()) m_caret.waitDeadline = 0;
  fireSlot(on ? HANDLER_AUTOMODE_IN : HANDLER_AUTOMODE_OUT);
}

void CVelmora::setCommandSkip(bool on, bool force) {
  if (on == m_commandSkip) return;
  if (on && !force && !m_settings.skipAllowed) return;
  m_commandSkip = on;
  setStatusVariable("s.status.commandskip", on ? 1 : 0);
  fireSlot(on ? HANDLER_COMMANDSKIP_IN : HANDLER_COMMANDSKIP_OUT);
}

void CVelmora::setControlSkip(bool on) {
  if (on == m_controlSkip) return;
  if (on && !m_settings.skipAllowed) return;
  m_controlSkip = on;
  setStatusVariable("s.status.controlskip", on ? 1 : 0);
  fireSlot(on ? HANDLER_CONTROLSKIP_IN : HANDLER_CONTROLSKIP_OUT);
}

void CVelmora::setSkipAllowed(bool allowed) {
  m_settings.skipAllowed = allowed;
  if (allowed) return;
  // Disallowing skips turns both skip modes off, and each fires its out handler if it was on.
  setCommandSkip(false, true);
  setControlSkip(false);
}

void CVelmora::setAvoid(bool on) {
  if (on == m_avoiding) return;
  m_avoiding = on;
  // Sound is paused for the whole time avoid mode is on.
  if (m_sound) m_sound->setPaused(on);
  if (on) {
    showAvoidPicture();
  } else {
    removeAvoidPicture();
  }
  setStatusVariable("s.status.avoid", on ? 1 : 0);
}

void CVelmora::showAvoidPicture() {
  if (!m_avoidOverlay || m_settings.avoidPicture.empty()) return;
  if (!m_avoidOverlay->show(m_settings.avoidPicture))
    log(1, "%s: ファイルが見つかりません。", m_settings.avoidPicture.c_str());
}

void CVelmora::removeAvoidPicture() {
  if (m_avoidOverlay) m_avoidOverlay->remove();
}

bool CVelmora::avoidPictureShown() const {
  return m_avoidOverlay && m_avoidOverlay->showing();
}

// ---------------------------------------------------------------------------
// Log

void CVelmora::log(int level, const char* format, ...) {
  // The level is checked before va_start, so disabled levels cost no formatting.
  if (!m_log.enabled(level)) return;
  va_list arguments;
  va_start(arguments, format);
  m_log.logV(level, callDepthForLog(), format, arguments);
  va_end(arguments);
}

void CVelmora::logBlock(int level, const CScriptBlock& block, const char* format, ...) {
  if (!m_log.enabled(level)) return;
  va_list arguments;
  va_start(arguments, format);
  // A block message is logged with the caret's current file and the call depth.
  m_log.logBlockV(level, callDepthForLog(), m_caret.file, block, format, arguments);
  va_end(arguments);
}

}  // namespace velmora
