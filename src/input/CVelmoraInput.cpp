// Override table over the sampled input. An entry is 0 (no override) or status * 2 + 1.
#include "input/CVelmoraInput.h"

namespace velmora {

void CVelmoraInput::update(int now) {
  // The base sampling runs first and the table is cleared afterwards, so overrides set after this
  // call answer until the next update.
  CInput::update(now);
  clearAllOverrides();
}

int CVelmoraInput::overriddenAnswer(int code, int questionBit) const {
  // -1 keeps "not overridden" apart from an override that answers false.
  if (code < 0 || code >= KEY_CODE_COUNT || m_override[code] == 0) return -1;
  // The shift drops the low marker bit: status 5 (push and down-edge) is stored as 11, 11 >> 1 is
  // 5, so isPush answers true and isDown, with bit 2, answers false.
  return ((m_override[code] >> 1) & questionBit) != 0 ? 1 : 0;
}

bool CVelmoraInput::isPush(int code) {
  // Muting is tested before the table, so while muted even overridden codes answer false.
  if (m_muted) return false;
  const int answer = overriddenAnswer(code, OVERRIDE_PUSH);
  return answer >= 0 ? answer != 0 : CInput::isPush(code);
}

bool CVelmoraInput::isDown(int code) {
  if (m_muted) return false;
  const int answer = overriddenAnswer(code, OVERRIDE_DOWN);
  return answer >= 0 ? answer != 0 : CInput::isDown(code);
}

bool CVelmoraInput::isDownEdge(int code) {
  if (m_muted) return false;
  const int answer = overriddenAnswer(code, OVERRIDE_DOWN_EDGE);
  return answer >= 0 ? answer != 0 : CInput::isDownEdge(code);
}

bool CVelmoraInput::isUpEdge(int code) {
  if (m_muted) return false;
  const int answer = overriddenAnswer(code, OVERRIDE_UP_EDGE);
  return answer >= 0 ? answer != 0 : CInput::isUpEdge(code);
}

bool CVelmoraInput::isDecide(int code) {
  if (m_muted) return false;
  const int answer = overriddenAnswer(code, OVERRIDE_DECIDE);
  return answer >= 0 ? answer != 0 : CInput::isDecide(code);
}

bool CVelmoraInput::overrideKey(int code, int status) {
  if (code < 0 || code >= KEY_CODE_COUNT) return true;
  // The status is masked to five bits; status 0 stores 1, an override that answers false to every
  // question.
  m_override[code] = (status & 0x1F) * 2 + 1;
  return false;
}

void CVelmoraInput::overrideAllKeys(int status) {
  for (int code = 0; code < KEY_CODE_COUNT; ++code) overrideKey(code, status);
}

bool CVelmoraInput::clearOverride(int code) {
  if (code < 0 || code >= KEY_CODE_COUNT) return true;
  m_override[code] = 0;
  return false;
}

void CVelmoraInput::clearAllOverrides() {
  for (int& entry : m_override) entry = 0;
}

}  // namespace velmora
