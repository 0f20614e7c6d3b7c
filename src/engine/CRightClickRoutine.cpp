// The right-click routine.
#include "engine/CRightClickRoutine.h"

#include "script/IRoleInput.h"
#include "script/IScriptHost.h"

namespace velmora {

bool CRightClickRoutine::handleWait(const IRoleInput* input) {
  // A null input counts as no key decided.
  auto decided = [input](int role) { return input && input->roleDecided(role); };
  const std::string& script = m_host.settings().rclickScript;
  if (m_active) {
    if (decided(IRoleInput::ROLE_LEAVE_RCLICK) || m_leaveRequested) {
      m_leaveRequested = false;
      leave();
      return true;
    }
    return false;
  }
  if (!m_requested && !decided(IRoleInput::ROLE_CANCEL)) return false;
  // The request is consumed even when entry is refused below, so it cannot fire at a later wait.
  m_requested = false;
  const std::string& file = m_host.caret().file;
  // With rclickScript "menu", a caret in "menu" or "menu.iet" is already inside the routine, which
  // is not entered twice.
  const bool inRoutine = file == script || file == script + ".iet";
  if (!m_host.settings().rclickEnabled || inRoutine || m_host.callTo(script, "")) return false;
  m_active = true;
  // Counting starts afresh for each entry.
  m_extraDepth = 0;
  return true;
}

void CRightClickRoutine::noteCall() {
  if (m_active) ++m_extraDepth;
}

void CRightClickRoutine::noteReturn() {
  if (!m_active) return;
  if (m_extraDepth != 0) {
    --m_extraDepth;
  } else {
    m_active = false;
  }
}

void CRightClickRoutine::leave() {
  // The loop changes no counter itself; it stops once m_extraDepth reaches zero or returnFrom
  // reports failure.
  while (m_extraDepth > 0 && !m_host.returnFrom()) {
  }
  const std::string& script = m_host.settings().rclickScript;
  if (m_host.jumpTo(script, "leave")) {
    m_host.log(1, "%s: 右クリックスクリプトに leave ラベルが見つかりません。", script.c_str());
    m_host.returnFrom();
  }
}

void CRightClickRoutine::reset() {
  m_requested = m_active = m_leaveRequested = false;
  m_extraDepth = 0;
}

}  // namespace velmora
