// Role queries over the input's questions.
#include "input/CKeyConfig.h"

#include "input/CInputBase.h"

namespace velmora {

namespace {
// A role with no entry counts as unset, the same as an entry holding false.
bool flagSet(const std::map<int, bool>& flags, int role) {
  const auto found = flags.find(role);
  return found != flags.end() && found->second;
}
}  // namespace

// The fallback is taken once, at construction; with no input registered, m_input stays null and
// every query answers false.
CKeyConfig::CKeyConfig(CInputBase* input) : m_input(input != nullptr ? input : CInputBase::primary()) {}

// Wheel codes only set flags and never enter the code set; a repeated code collapses in the set.
void CKeyConfig::addKey(int role, int code) {
  if (code == KEY_WHEEL_UP)
    m_wheelUp[role] = true;
  else if (code == KEY_WHEEL_DOWN)
    m_wheelDown[role] = true;
  else
    m_keys[role].insert(code);
}

void CKeyConfig::clearRole(int role) {
  m_keys.erase(role);
  m_wheelUp.erase(role);
  m_wheelDown.erase(role);
}

bool CKeyConfig::isRoleDown(int role) const {
  if (m_input == nullptr) return false;
  if (flagSet(m_wheelUp, role) && m_input->isDown(KEY_WHEEL_UP)) return true;
  if (flagSet(m_wheelDown, role) && m_input->isDown(KEY_WHEEL_DOWN)) return true;
  const auto found = m_keys.find(role);
  if (found == m_keys.end()) return false;
  for (int code : found->second)
    if (m_input->isDown(code)) return true;
  return false;
}

// Checks the wheel flags first, then stops at the first decided code. The Alt guard applies only
// when the role binds Enter and Return itself is decided with KEY_MENU down. For example, a role
// bound to Z and Return reports false even if Z is decided in that frame.
bool CKeyConfig::isRoleDecided(int role) const {
  if (m_input == nullptr) return false;
  const auto found = m_keys.find(role);
  bool decided = (flagSet(m_wheelUp, role) && m_input->isDecide(KEY_WHEEL_UP)) ||
                 (flagSet(m_wheelDown, role) && m_input->isDecide(KEY_WHEEL_DOWN));
  if (!decided && found != m_keys.end()) {
    for (int code : found->second) {
      if (m_input->isDecide(code)) {
        decided = true;
        break;
      }
    }
  }
  const bool bindsEnter = found != m_keys.end() && found->second.count(KEY_RETURN) != 0;
  if (decided && bindsEnter && m_input->isDown(KEY_MENU) && m_input->isDecide(KEY_RETURN)) return false;
  return decided;
}

std::set<int> CKeyConfig::keysOf(int role) const {
  std::set<int> keys;
  const auto found = m_keys.find(role);
  if (found != m_keys.end()) keys = found->second;
  if (flagSet(m_wheelUp, role)) keys.insert(KEY_WHEEL_UP);
  if (flagSet(m_wheelDown, role)) keys.insert(KEY_WHEEL_DOWN);
  return keys;
}

// Wheel codes in the input are skipped because the wheel flags hold them. Roles missing from codes
// lose all their codes but keep their flags.
void CKeyConfig::setRoleCodes(const RoleCodes& codes) {
  m_keys.clear();
  for (const auto& role : codes)
    for (int code : role.second)
      if (code != KEY_WHEEL_UP && code != KEY_WHEEL_DOWN) m_keys[role.first].insert(code);
}

}  // namespace velmora
