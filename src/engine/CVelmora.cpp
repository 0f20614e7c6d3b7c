// The engine core: construction, boot, tag dispatch with "$" substitution, macros, the
// call stack, the status machine, event handlers and the modes. The per-frame update
// and the script loop live in CVelmoraFrame.cpp.
#include "engine/CVelmora.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "display/CAnimationTags.h"
#include "display/CLayer.h"
#include "display/CLayerEditTag.h"
#include "display/CTransitionTags.h"
#include "display/CTweenRegistry.h"
#include "display/ILayer.h"
#include "engine/CControlTags.h"
#include "engine/CModeTags.h"
#include "engine/CSystemTags.h"
#include "file/CIni.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"

namespace velmora {

namespace {

bool isInternalName(const std::string& name) {
  return !name.empty() && name[0] == CScriptBlock::kInternalPrefix;
}

std::shared_ptr<CFileFactory> filesOrDefault(std::shared_ptr<CFileFactory> files) {
  return files ? files : std::make_shared<CVelmoraPackFileFactory>();
}

// The build's date in the layout "Thu May  9 03:14:56 2019".
std::string buildDate() {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::string date = __DATE__;  // "Mmm dd yyyy"
  std::tm when{};
  for (int month = 0; month < 12; ++month) {
    if (date.compare(0, 3, months[month]) == 0) when.tm_mon = month;
  }
  when.tm_mday = std::atoi(date.c_str() + 4);
  when.tm_year = std::atoi(date.c_str() + 7) - 1900;
  when.tm_hour = 12;
  std::mktime(&when);
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2d %s %d", weekdays[when.tm_wday % 7], months[when.tm_mon],
                when.tm_mday, __TIME__, when.tm_year + 1900);
  return text;
}

}  // namespace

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
  m_scripts.setReporter([this](int level, const std::string& text) {
    m_log.log(level, callDepthForLog(), "%s", text.c_str());
  });
  m_macroFiles = {"macro.iet"};
  registerTags();
  if (services.installTags) services.installTags(*this);
  windowResized();
}

CVelmora::~CVelmora() = default;

void CVelmora::registerTag(const std::string& name, TagHandler handler) {
  m_tags[name] = std::move(handler);
}

std::vector<std::string> CVelmora::tagNames() const {
  std::vector<std::string> names;
  for (const auto& entry : m_tags) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

void CVelmora::registerTags() {
  m_controlTags = std::make_unique<CControlTags>(*this);
  m_modeTags = std::make_unique<CModeTags>(*this);
  m_systemTags = std::make_unique<CSystemTags>(*this);
  m_controlTags->registerTags(*this);
  m_modeTags->registerTags(*this);
  m_systemTags->registerTags(*this);
  if (m_input) {
    registerTag("keyconfig", [this](CScriptBlock& block, bool) {
      // The role's codes are replaced by "keys" (decimal, comma-separated); no "keys"
      // leaves the role without codes.
      if (!block.has("role")) {
        logBlock(1, block, "roleパラメータが必要です。");
        return;
      }
      std::vector<int> codes;
      for (const std::string& key : splitText(m_charset, block.get("keys"), ","))
        if (!CIni::trim(key).empty()) codes.push_back(CIni::parseInt(CIni::trim(key)));
      m_input->configureRole(CIni::parseInt(block.get("role")), codes);
    });
    // The pointer and cursor rules belong to the input; a faulty tag changes nothing.
    registerTag("mouse", [this](CScriptBlock& block, bool) {
      for (const char* message : m_input->mouse(block.parameters().toMap()))
        logBlock(1, block, "%s", message);
    });
  }
  if (!m_stage) return;
  registerAnimationTags(*this, *this, *m_stage, m_layerRecords);
  registerLayerEditTag(*this, *this, *m_stage,
                       [records = m_layerRecords](const std::string& id, const CScriptBlock& block) {
                         records->appendRecord(id, block);
                       });
  m_transitionTags = std::make_unique<CTransitionTags>(
      *this, *m_stage, [this] { return m_configuration->getString("SaveDataPath"); },
      CTweenRegistry::instance());
  m_transitionTags->registerTags(
      [this](const std::string& name, TagHandler handler) { registerTag(name, std::move(handler)); });
}

// ---------------------------------------------------------------------------
// Boot

void CVelmora::resetState() {
  m_automode = false;
  m_commandSkip = false;
  m_controlSkip = false;
  if (m_avoiding) removeAvoidPicture();
  m_avoiding = false;
  // The status variables follow the modes, which every boot (a reset too) switches off.
  for (const char* name : {"s.status.automode", "s.status.commandskip", "s.status.controlskip",
                           "s.status.alreadyread", "s.status.avoid", "s.status.windowbutton"}) {
    m_variables->setInt(name, 0);
  }
  m_settings = CScriptSettings();
  if (m_input) {
    m_input->resetRoles();
    m_input->showCursor();
  }
  m_deferred.clear();
  m_macroFiles = {"macro.iet"};
  // The local frames belong to the calls being discarded.
  for (std::size_t i = 0; i < m_callStack.size(); ++i) m_variables->popFrame();
  m_callStack.clear();
  m_deferredHandlers.clear();
  m_caret = CCaret();
  m_rclickRequested = m_rclickActive = m_rclickLeaveRequested = false;
  m_rclickExtraDepth = 0;
  m_hideRequested = m_backlogRequested = false;
  m_debugSkipTarget = -1;
  const CConfiguration& configuration = *m_configuration;
  m_log.setMode(configuration.getInt("ini.DebugMode"));
  m_log.setLevel(configuration.getInt("ini.DebugLevel"));
  for (CScriptBlock& handler : m_handlers) handler = CScriptBlock();
  m_buttonHandlers.clear();
  m_firedThisFrame = {};
  // The boot script starts on an empty stage.
  m_hiddenByHide.clear();
  if (m_stage) m_stage->discardLayers();
  m_layerRecords->clear();
  if (m_scriptHooks.boot) m_scriptHooks.boot();
}

void CVelmora::setSystemDefaults() {
  IScriptVariables& variables = *m_variables;
  for (const char* name : {"s.bgmvol", "s.sevol", "s.videovol", "s.automodewait"})
    variables.setInt(name, 1000);
  const CConfiguration& configuration = *m_configuration;
  variables.setInt("s.engineversion", 2601);
  variables.setInt("s.minimumsupportversion", 1103);
  variables.setInt("s.savedataversion", 1002);
  variables.setString("s.datapath", configuration.getString("GameDataPath"));
  variables.setString("s.savepath", configuration.getString("SaveDataPath"));
  variables.setString("s.copyright",
                      "Velmora engine. Uses zlib, OpenSSL libcrypto and uchardet under their licences.");
  variables.setString("s.builddate", buildDate());
  variables.setString("s.windowsversion", "0.0");
  variables.setInt("s.windowstouch", 0);
}

bool CVelmora::boot(bool keepVariables) {
  std::string bootName = m_configuration->getString("ini.Boot");
  if (bootName.empty()) bootName = "main.iet";
  resetState();
  m_caret.file = bootName;
  if (!keepVariables) setSystemDefaults();
  if (loadScript(bootName)) return true;
  m_caret.file = bootName;
  return false;
}

void CVelmora::reset() {
  boot(true);
  m_variables->eraseGameVariables();
}

bool CVelmora::loadScript(std::string& name) {
  return m_scripts.load(name);
}

void CVelmora::reloadScripts() {
  m_scripts.clear();
  for (const CCaret& caret : m_callStack) {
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
    if (!value.empty() && value[0] == '$') parameters += "(" + substituted.get(name) + ")";
  }
  const int line = original.line();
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
  const bool trace = !replaying && m_log.enabled(3) && !isInternalName(block.name());
  if (trace) {
    const CScriptBlock original = block;
    substitute(block);
    traceTag(original, block);
  } else {
    substitute(block);
  }
  if (block.line() >= 0 && filterTag(block)) return;
  const auto handler = m_tags.find(block.name());
  if (handler != m_tags.end()) {
    handler->second(block, replaying);
    return;
  }
  if (!callMacro(block)) logBlock(1, block, "未知のタグ、または未定義のマクロです。");
}

bool CVelmora::filterTag(CScriptBlock& block) {
  if (!m_filters.tag) return false;
  std::string error;
  const bool consumed = m_filters.tag(block, error);
  if (error.empty()) return consumed;
  log(1, "[Lua] TagFilter %s: %s", block.name().c_str(), error.c_str());
  return false;
}

int CVelmora::filterEvent(const CScriptBlock& handler) {
  if (!m_filters.event) return 0;
  std::string error;
  const int result = m_filters.event(handler, error);
  if (error.empty()) return result;
  log(1, "[Lua] EventFilter %s: %s", handler.name().c_str(), error.c_str());
  return 0;
}

bool CVelmora::callMacro(CScriptBlock& block) {
  for (auto file = m_macroFiles.rbegin(); file != m_macroFiles.rend(); ++file) {
    if (callTo(*file, block.name())) continue;
    for (const auto& [name, value] : block.parameters()) m_variables->setLocal(name, value);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Moving the caret

bool CVelmora::jumpTo(const std::string& file, const std::string& label) {
  std::string name = file.empty() ? m_caret.file : file;
  if (name.empty() || loadScript(name)) return true;
  int index = 0;
  if (!label.empty()) {
    index = m_scripts.labelIndex(name, label);
    if (index < 0) return true;
  }
  m_caret.file = name;
  m_caret.index = index;
  m_caret.resetWait();
  // A jump out of a wait (an event handler) resumes the script.
  const int status = m_caret.status;
  if (status == STATUS_CLICK_WAIT || status == STATUS_PAGE_STOP || status == STATUS_WAIT)
    setStatus(STATUS_RUN);
  return false;
}

bool CVelmora::callTo(const std::string& file, const std::string& label) {
  if (m_callStack.size() >= kMaxCallDepth) {
    log(1, "サブルーチンの呼び出しが深すぎます（上限 %d 段）。%s のラベル \"%s\" は呼び出されません。",
        static_cast<int>(kMaxCallDepth), file.empty() ? m_caret.file.c_str() : file.c_str(), label.c_str());
    return true;
  }
  m_callStack.push_back(m_caret);
  m_caret.injected.clear();
  if (jumpTo(file, label)) {
    m_caret.injected = std::move(m_callStack.back().injected);
    m_callStack.pop_back();
    return true;
  }
  if (m_rclickActive) ++m_rclickExtraDepth;
  m_variables->pushFrame();
  return false;
}

void CVelmora::pushCaret() {
  if (m_callStack.size() >= kMaxCallDepth) return;
  m_callStack.push_back(m_caret);
  if (m_rclickActive) ++m_rclickExtraDepth;
  m_variables->pushFrame();
  m_caret = CCaret();
}

bool CVelmora::returnFrom() {
  if (m_callStack.empty()) return true;
  const bool locked = m_caret.status == STATUS_LOCKED;
  const int status = m_caret.status;
  const int previous = m_caret.previousStatus;
  m_caret = std::move(m_callStack.back());
  m_callStack.pop_back();
  if (locked) {
    m_caret.status = status;
    m_caret.previousStatus = previous;
  }
  if (m_rclickActive) {
    if (m_rclickExtraDepth != 0) {
      --m_rclickExtraDepth;
    } else {
      m_rclickActive = false;
    }
  }
  m_variables->popFrame();
  return false;
}

// ---------------------------------------------------------------------------
// Status

void CVelmora::setStatus(int status) {
  if (m_caret.status == STATUS_LOCKED) return;
  m_caret.previousStatus = m_caret.status;
  m_caret.status = status;
  switch (status) {
    case STATUS_RUN:
      if (m_caret.previousStatus == STATUS_CLICK_WAIT && m_scriptHooks.clickWaitOut)
        m_scriptHooks.clickWaitOut();
      m_caret.resetWait();
      break;
    case STATUS_CLICK_WAIT:
      if (m_scriptHooks.clickWaitIn) m_scriptHooks.clickWaitIn();
      break;
    case STATUS_HIDDEN:
      if (m_caret.previousStatus != STATUS_HIDDEN) hideListedLayers();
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
  held.swap(m_deferredHandlers);
  for (auto handler = held.rbegin(); handler != held.rend(); ++handler) fireHandler(*handler);
  if (left == STATUS_HIDDEN && m_caret.status != STATUS_HIDDEN) showHiddenLayers();
  if (left == STATUS_HIDDEN) fireSlot(HANDLER_HIDE_OUT);
  if (left == STATUS_BACKLOG) fireSlot(HANDLER_BACKLOG_OUT);
}

void CVelmora::hideListedLayers() {
  if (!m_stage) return;
  for (const std::string& id : m_settings.hiddenOnHide) {
    const std::shared_ptr<CLayerSet> node = m_stage->getRoot()->findLayer(id);
    const std::shared_ptr<IDisplayObject> page = node ? node->getForePage() : nullptr;
    // A layer the script keeps invisible is not the hide mode's to show again.
    if (!page || !page->getVisible()) continue;
    page->setVisible(false);
    m_hiddenByHide.push_back(page);
  }
}

void CVelmora::showHiddenLayers() {
  for (const std::weak_ptr<IDisplayObject>& hidden : m_hiddenByHide) {
    if (const auto page = hidden.lock()) page->setVisible(true);
  }
  m_hiddenByHide.clear();
}

// ---------------------------------------------------------------------------
// Event handlers

bool CVelmora::fireHandler(const CScriptBlock& handler) {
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
  if (m_avoiding) return;
  if (!force && (kind == 0 || kind == 1)) {
    if (m_firedThisFrame[kind]) return;
    m_firedThisFrame[kind] = true;
  }
  const int status = m_caret.status;
  if (status == STATUS_RUN || status == STATUS_CLICK_WAIT || status == STATUS_PAGE_STOP ||
      status == STATUS_WAIT) {
    fireHandler(handler);
  } else {
    m_deferredHandlers.push_back(handler);
  }
}

// ---------------------------------------------------------------------------
// Modes

void CVelmora::setStatusVariable(const char* name, int value) {
  m_variables->setInt(name, value);
}

bool CVelmora::skipping() const {
  return (m_settings.skipAllowed && (m_commandSkip || m_controlSkip)) || debugSkipping();
}

void CVelmora::setAutomode(bool on, bool force) {
  if (on == m_automode) return;
  if (on && !force && !m_settings.automodeAllowed) return;
  m_automode = on;
  setStatusVariable("s.status.automode", on ? 1 : 0);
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
  setCommandSkip(false, true);
  setControlSkip(false);
}

void CVelmora::setAvoid(bool on) {
  if (on == m_avoiding) return;
  // The sound pause joins here once the sound managers exist.
  m_avoiding = on;
  if (on) {
    showAvoidPicture();
  } else {
    removeAvoidPicture();
  }
  setStatusVariable("s.status.avoid", on ? 1 : 0);
}

void CVelmora::showAvoidPicture() {
  if (!m_stage || m_settings.avoidPicture.empty()) return;
  std::shared_ptr<ISurface> surface = m_stage->getSurfaceManager().bindSurface(m_settings.avoidPicture);
  if (!surface) {
    log(1, "%s: ファイルが見つかりません。", m_settings.avoidPicture.c_str());
    return;
  }
  std::shared_ptr<ILayer> picture = createImageLayer(m_stage->getRenderer());
  picture->setSurface(surface);
  m_stage->setTopObject(picture);
  m_avoidSurface = std::move(surface);
}

void CVelmora::removeAvoidPicture() {
  if (!m_stage) return;
  m_stage->setTopObject(nullptr);
  if (m_avoidSurface) m_stage->getSurfaceManager().unbindSurface(m_avoidSurface);
  m_avoidSurface.reset();
}

// ---------------------------------------------------------------------------
// Log

void CVelmora::log(int level, const char* format, ...) {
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
  m_log.logBlockV(level, callDepthForLog(), m_caret.file, block, format, arguments);
  va_end(arguments);
}

}  // namespace velmora
