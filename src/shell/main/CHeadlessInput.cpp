// Autoclick input for headless runs.
#include "CHeadlessInput.h"

namespace velmora {

bool CHeadlessInput::leftButtonRole(int role) {
  return role == ROLE_DECIDE || role == ROLE_SHOW || role == ROLE_AUTOMODE_OFF_BY_CLICK ||
         role == ROLE_SKIP_OFF;
}

void CHeadlessInput::update(int) {
  const int frame = m_frameNumber ? m_frameNumber() : 0;
  // With period 0, or in frame 0, there is never a click. With period 3, frames 3, 6, 9 and so on
  // click.
  m_buttonWentDown = m_period > 0 && frame > 0 && frame % m_period == 0;
  // The button is held only in the frame it went down in, so roleDown and roleDecided answer
  // alike.
  m_buttonHeld = m_buttonWentDown;
}

bool CHeadlessInput::roleDecided(int role) const {
  return m_buttonWentDown && leftButtonRole(role);
}

bool CHeadlessInput::roleDown(int role) const {
  return m_buttonHeld && leftButtonRole(role);
}

}  // namespace velmora
