// The per-frame update of the engine and the script loop, one branch per status.
// A branch returns true when the loop goes on in the same frame, false when the frame
// ends. Subsystems take part through the frame participants and the wait sources.
#include "engine/CVelmora.h"

namespace velmora {

void CVelmora::update(std::uint32_t now) {
  m_now = static_cast<int>(now);
  forEachParticipant([now](IFrameParticipant& participant) { participant.update(now); });
  if (applyKeyActions()) return;
  runScriptLoop();
}

void CVelmora::frameBookkeeping() {
  m_firedThisFrame = {};
  m_log.newFrame();                           // what was held back is counted at least once a frame
  if (m_log.mode() == 2) m_log.takeBuffer();  // no debugger link takes the text yet
  std::vector<std::function<void()>> deferred;
  deferred.swap(m_deferred);
  for (auto& call : deferred) call();
  // Lua's onEnterFrame runs after the deferred calls, before the cursor and the script.
  if (m_scriptHooks.enterFrame) m_scriptHooks.enterFrame();
}

bool CVelmora::applyKeyActions() {
  if (!m_input) return false;
  if (m_automode) {
    const int role = m_settings.automodeStopsByClick ? IRoleInput::ROLE_AUTOMODE_OFF_BY_CLICK
                                                     : IRoleInput::ROLE_AUTOMODE_OFF;
    if (decided(role)) {
      setAutomode(false, true);
      return true;
    }
  }
  if (m_commandSkip && decided(IRoleInput::ROLE_SKIP_OFF)) {
    setCommandSkip(false, true);
    return true;
  }
  const bool controlHeld = m_input->roleDown(IRoleInput::ROLE_CONTROL_SKIP);
  if (m_controlSkip && !controlHeld) setControlSkip(false);
  if (!m_controlSkip && controlHeld && m_settings.skipAllowed) setControlSkip(true);
  // Without a picture the keys are off, but never the one way out of a mode already on.
  if (!m_settings.avoidPicture.empty() || m_avoiding) {
    if (!m_avoiding && decided(IRoleInput::ROLE_AVOID_IN)) {
      setAvoid(true);
      return true;
    }
    if (m_avoiding && decided(IRoleInput::ROLE_AVOID_OUT)) {
      setAvoid(false);
      return true;
    }
  }
  return false;
}

void CVelmora::runScriptLoop() {
  const std::uint64_t firstBlock = m_executedBlocks;
  for (;;) {
    // A script that never waits would hold the frame for ever: past a block count that
    // no real script reaches in one frame, the frame ends and the script goes on in the
    // next one. A count, not a time, so that headless runs stay deterministic.
    if (m_executedBlocks - firstBlock >= kFrameBlockBudget) {
      log(2, "1フレームに%llu個のブロックを待ちなしで実行しました。続きは次のフレームで実行します。",
          static_cast<unsigned long long>(kFrameBlockBudget));
      return;
    }
    bool goOn = false;
    switch (m_caret.status) {
      case STATUS_RUN:
        goOn = stepRunning();
        break;
      case STATUS_CLICK_WAIT:
      case STATUS_PAGE_STOP:
      case STATUS_WAIT:
        goOn = stepWaiting();
        break;
      case STATUS_HIDDEN:
        goOn = stepHidden();
        break;
      case STATUS_BACKLOG:
        if (!m_backlog || m_backlog->stepBacklog()) restoreStatus();
        goOn = false;
        break;
      case STATUS_TRANSITION:
        // A click or skipping finishes the transition at once; the frame ends either way.
        if (skipping() || decided(IRoleInput::ROLE_DECIDE)) {
          if (IWaitSource* transition = waitSource(kTransitionWait)) transition->skip("");
        }
        goOn = false;
        break;
      case STATUS_HTTP:
        // The HTTP unit's wait source is over once the request has ended (answered,
        // failed or cancelled); the status the tag left returns with the held handlers.
        if (waitsOver()) {
          m_caret.resetWait();
          restoreStatus();
          goOn = m_caret.status == STATUS_RUN;
        }
        break;
      default:
        // Transitions, the backlog, videos, HTTP and dialogs end through their own
        // subsystems; 10-13 hold the script by definition.
        goOn = false;
        break;
    }
    if (!goOn) return;
  }
}

void CVelmora::noteReadMark() {
  const bool alreadyRead = m_scripts.markRead(m_caret.file, m_caret.index);
  const int flag = m_variables->getInt("s.status.alreadyread");
  if (!alreadyRead) {
    if (!m_settings.skipUnread && m_commandSkip) setCommandSkip(false, true);
    if (flag == 1) m_variables->setInt("s.status.alreadyread", 0);
  } else if (flag == 0) {
    m_variables->setInt("s.status.alreadyread", 1);
  }
}

bool CVelmora::stepRunning() {
  if (!m_caret.injected.empty()) {
    CScriptBlock block = std::move(m_caret.injected.front());
    m_caret.injected.pop_front();
    executeTag(block, false);
  } else {
    const CScriptStore::Blocks* blocks = m_caret.file.empty() ? nullptr : m_scripts.blocks(m_caret.file);
    const int index = m_caret.index;
    if (blocks == nullptr || index < 0 || index >= static_cast<int>(blocks->size())) {
      if (returnFrom()) {
        setStatus(STATUS_EXIT);
        return false;
      }
      // A restored wait is handled from the next frame on.
      return m_caret.status == STATUS_RUN;
    }
    if (debugSkipping() && index == m_debugSkipTarget) endDebugSkip();
    if (m_settings.readTracking && (*blocks)[index].name() != "alreadyread") noteReadMark();
    CScriptBlock block = (*blocks)[index];
    m_caret.index = index + 1;
    executeTag(block, false);
  }
  const int status = m_caret.status;
  if (status == STATUS_EXIT) return false;
  if (status != STATUS_RUN) return debugSkipping();
  return true;
}

bool CVelmora::stepWaiting() {
  const int status = m_caret.status;
  if (debugSkipping()) {
    if (status == STATUS_WAIT) {
      setStatus(STATUS_RUN);
      return true;
    }
    if (status == STATUS_PAGE_STOP) {
      endDebugSkip();
      return false;
    }
  }
  if (status != STATUS_WAIT && handleWaitInputs()) return m_caret.status == STATUS_RUN;
  if (status == STATUS_CLICK_WAIT) {
    if (decided(IRoleInput::ROLE_DECIDE) || skipping()) {
      // A click on text still appearing completes it; the next click goes on.
      IWaitSource* text = waitSource(CCaret::kTextWait);
      if (text && !m_caret.anyWaitFlag() && text->stillWaiting("")) {
        text->skip("");
        m_variables->setInt("s.clickskip", 1);
        return false;
      }
      // A click shortens the wait: what it waits for is finished at once.
      if (m_caret.anyWaitFlag()) {
        m_variables->setInt("s.clickskip", 1);
        skipWaits();
      }
      setStatus(STATUS_RUN);
      return true;
    }
    if (!m_caret.anyWaitFlag() && m_automode && m_caret.waitDeadline == 0) {
      m_caret.setDeadline(m_now, m_variables->getInt("s.automodewait"));
    }
  }
  // In automode a timed wait also waits for the voices of the synchronised channels.
  const bool deadlinePassed =
      m_caret.waitDeadline != 0 && m_caret.waitDeadline < m_now && !(m_automode && syncedVoicePlaying());
  const bool conditionMet = !m_caret.waits.empty() && waitsOver();
  if (deadlinePassed || conditionMet) {
    setStatus(STATUS_RUN);
    return true;
  }
  return false;
}

bool CVelmora::syncedVoicePlaying() {
  IWaitSource* sound = waitSource(CCaret::kSoundWait);
  if (!sound) return false;
  for (const std::string& channel : m_settings.automodeSyncChannels) {
    if (sound->stillWaiting(channel)) return true;
  }
  return false;
}

// Input that acts at click waits and page stops: the right-click routine, hiding,
// the backlog, the mode keys and the developer's reload key. True when the status or
// the caret changed.
bool CVelmora::handleWaitInputs() {
  if (m_keyBindings && m_keyBindings()) return true;
  if (m_rightClick.handleWait(m_input.get())) return true;
  if (m_hideRequested || decided(IRoleInput::ROLE_HIDE)) {
    m_hideRequested = false;
    if (m_settings.hideEnabled) {
      setStatus(STATUS_HIDDEN);
      return true;
    }
  }
  if (m_backlogRequested || decided(IRoleInput::ROLE_BACKLOG)) {
    m_backlogRequested = false;
    // The backlog refuses to open when the engine has none or it holds no page.
    if (m_settings.backlogEnabled && m_backlog && m_backlog->openBacklog()) {
      setStatus(STATUS_BACKLOG);
      return true;
    }
  }
  if (decided(IRoleInput::ROLE_AUTOMODE_ON)) setAutomode(true, false);
  if (decided(IRoleInput::ROLE_SKIP_ON)) setCommandSkip(true, false);
  if (m_log.mode() != 0 && m_input && m_input->keyDecided(IRoleInput::VK_F5)) {
    reloadScripts();
    showDebugReloadNotice();
  }
  return false;
}

void CVelmora::showDebugReloadNotice() {
  m_systemUi->showMessage("デバッグ",
                          "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\n"
                          "スクリプトを編集した場合は、\n実行位置がずれることによって、\n"
                          "異常な動作になることがあります。");
}

// A wait on a source nobody registered is over: its subsystem is absent.
bool CVelmora::waitsOver() {
  for (const CCaret::TWaitOn& wait : m_caret.waits) {
    IWaitSource* source = waitSource(wait.source);
    if (source && source->stillWaiting(wait.target)) return false;
  }
  return true;
}

void CVelmora::skipWaits() {
  for (const CCaret::TWaitOn& wait : m_caret.waits) {
    if (IWaitSource* source = waitSource(wait.source)) source->skip(wait.target);
  }
}

bool CVelmora::stepHidden() {
  if (decided(IRoleInput::ROLE_SHOW)) restoreStatus();
  return false;
}

bool CVelmora::windowButton(int button) {
  const auto perButton = m_buttonHandlers.find(button);
  const CScriptBlock& handler =
      perButton != m_buttonHandlers.end() ? perButton->second : m_handlers[HANDLER_WINDOW_BUTTON];
  if (handler.name().empty()) return false;
  if (m_avoiding) {
    if (m_settings.avoidWindowButton == 0) return true;
    if (m_settings.avoidWindowButton == 1) return false;
    setAvoid(false);
  }
  // Hidden message layers come back before the handler runs; the backlog, videos, HTTP
  // and dialogs end here too once they exist.
  if (m_caret.status == STATUS_HIDDEN) restoreStatus();
  m_variables->setInt("s.status.windowbutton", button);
  return !fireHandler(handler);
}

void CVelmora::drawFrame() {
  if (m_stage) m_stage->drawFrame();
}

void CVelmora::modalFrame(std::uint32_t now) {
  m_now = static_cast<int>(now);
  forEachParticipant([now](IFrameParticipant& participant) { participant.keepAlive(now); });
}

void CVelmora::windowResized() {
  if (!m_stage) return;
  m_stage->windowChanged();
  // The pointer maps to game coordinates through the same layout the stage draws with.
  if (m_input)
    m_input->setScreenLayout(m_stage->getInputScale(), m_stage->getScreenOffset().x,
                             m_stage->getScreenOffset().y);
}

void CVelmora::inputEvent(const platform::WindowEvent& event) {
  if (m_input) m_input->windowEvent(event, m_now);
}

void CVelmora::switchScreenMode(bool byMaximize) {
  // A maximised window may stay maximised when the game allows it.
  if (byMaximize && m_variables->getInt("s.enablemaximizedwindow") != 0) return;
  m_systemUi->switchScreenMode();
  windowResized();
}

void CVelmora::endDebugSkip() {
  // The debugger's capture joins with the debugger link.
  m_debugSkipTarget = -1;
  if (m_scriptHooks.debugSkipOut) m_scriptHooks.debugSkipOut();
}

}  // namespace velmora
