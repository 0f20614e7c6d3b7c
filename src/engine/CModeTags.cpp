// Mode tags.
#include "engine/CModeTags.h"

#include <set>

#include "engine/CVelmora.h"
#include "script/TagParameters.h"

namespace velmora {

using tagparam::onUnlessZero;

// Adapts a member that takes only the block to the handler shape the engine registers; the
// handler's bool argument is ignored by every tag here.
void CModeTags::registerTags(IEventHost& engine) {
  auto plain = [this](void (CModeTags::*member)(CScriptBlock&)) {
    return [this, member](CScriptBlock& block, bool) { (this->*member)(block); };
  };
  engine.registerTag("automode", plain(&CModeTags::automode));
  engine.registerTag("skip", plain(&CModeTags::skip));
  engine.registerTag("alreadyread", plain(&CModeTags::alreadyRead));
  engine.registerTag("hide", plain(&CModeTags::hide));
  engine.registerTag("rclick", plain(&CModeTags::rclick));
  engine.registerTag("avoid", plain(&CModeTags::avoid));
  engine.registerTag("autosave", plain(&CModeTags::autosave));
  engine.registerTag("exec", plain(&CModeTags::exec));
}

void CModeTags::automode(CScriptBlock& block) {
  CScriptSettings& settings = m_host.settings();
  settings.automodeIconLayer = block.get("layer");
  // Options read only when present keep their earlier values when absent, while layer and allow
  // are written on every call.
  if (block.has("stopbyclick")) settings.automodeStopsByClick = onUnlessZero(block, "stopbyclick");
  if (block.has("stopbystop")) settings.automodeStopsByStop = onUnlessZero(block, "stopbystop");
  if (block.has("syncse")) settings.automodeSyncChannels = tagparam::commaList(block.get("syncse"));
  settings.automodeAllowed = onUnlessZero(block, "allow");
  // Refusing automode also switches it off at once in case it is already running.
  if (!settings.automodeAllowed) m_host.setAutomode(false, true);
}

void CModeTags::skip(CScriptBlock& block) {
  m_host.setSkipAllowed(onUnlessZero(block, "allow"));
  // Skip permission is applied on every call; the unread setting changes only when the tag names
  // it.
  if (block.has("unread")) m_host.settings().skipUnread = onUnlessZero(block, "unread");
}

void CModeTags::alreadyRead(CScriptBlock& block) {
  m_host.settings().readTracking = onUnlessZero(block, "mode");
}

void CModeTags::hide(CScriptBlock& block) {
  CScriptSettings& settings = m_host.settings();
  settings.hideEnabled = onUnlessZero(block, "allow");
  if (block.has("window")) {
    const std::vector<std::string> names = tagparam::commaList(block.get("window"));
    // The list replaces the whole set and duplicates collapse: window="msg,name,msg" gives {"msg",
    // "name"}.
    settings.hiddenOnHide = std::set<std::string>(names.begin(), names.end());
  }
}

void CModeTags::rclick(CScriptBlock& block) {
  CScriptSettings& settings = m_host.settings();
  settings.rclickEnabled = onUnlessZero(block, "allow");
  if (block.has("file")) settings.rclickScript = block.get("file");
}

void CModeTags::avoid(CScriptBlock& block) {
  CScriptSettings& settings = m_host.settings();
  settings.avoidPicture = block.get("file");
  settings.avoidWindowButton = tagparam::integer(block, "windowbutton");
}

void CModeTags::autosave(CScriptBlock& block) {
  const std::string& mode = block.get("allow");
  // Only the exact texts "0", "1" and "2" are taken, converted by digit arithmetic ('2' - '0'
  // gives 2); anything else, "3" or an empty value included, leaves the mode as it was.
  if (mode == "0" || mode == "1" || mode == "2") m_host.settings().autosaveMode = mode[0] - '0';
}

void CModeTags::exec(CScriptBlock& block) {
  const std::string& command = block.get("command");
  // Screen-mode and minimize changes return at once, so they never make the script wait.
  if (command == "fullscreen") {
    m_host.systemUi().switchScreenMode();
    return;
  }
  if (command == "minimize") {
    m_host.systemUi().toggleMinimized();
    return;
  }
  if (command == "rclick") {
    m_host.requestRightClick();
  } else if (command == "automode") {
    // Without a mode option, automode is switched on.
    m_host.setAutomode(!block.has("mode") || onUnlessZero(block, "mode"), true);
  } else if (command == "skip") {
    // Without a mode option, skip toggles from the host's current state.
    m_host.setCommandSkip(block.has("mode") ? onUnlessZero(block, "mode") : !m_host.commandSkip(), true);
  } else if (command == "hide") {
    m_host.requestHide();
  } else if (command == "backlog") {
    m_host.requestBacklog();
  }
  // Every other command, unknown ones included, waits one frame.
  if (m_host.status() != IScriptHost::STATUS_LOCKED) {
    m_host.setStatus(IScriptHost::STATUS_WAIT);
    m_host.caret().setDeadline(m_host.now(), 0);
  }
}

}  // namespace velmora
