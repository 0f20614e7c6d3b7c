// CVelmoraInput: the engine's input. Scripts may override the answers of the five
// questions per code for the current frame; the override table is cleared at the end
// of every update, so an override lasts until the next frame's update.
#pragma once

#include "input/CInput.h"

namespace velmora {

class CVelmoraInput : public CInput {
 public:
  // Bits of an override status, in the order of the questions.
  enum OverrideBit : int {
    OVERRIDE_PUSH = 1,
    OVERRIDE_DOWN = 2,
    OVERRIDE_DOWN_EDGE = 4,
    OVERRIDE_UP_EDGE = 8,
    OVERRIDE_DECIDE = 16,
  };

  using CInput::CInput;

  void update(int now) override;

  bool isPush(int code) override;
  bool isDown(int code) override;
  bool isDownEdge(int code) override;
  bool isUpEdge(int code) override;
  bool isDecide(int code) override;

  // Sets the answers of one code 0-319 (bits as OverrideBit). Returns true on failure
  // (a code outside 0-319).
  bool overrideKey(int code, int status);
  void overrideAllKeys(int status);
  bool clearOverride(int code);
  void clearAllOverrides();

  // While muted (a modal dialog or a text entry owns the keyboard) every question
  // answers false; the table goes on sampling, so a key held across the end of the
  // entry shows no new press afterwards.
  void setMuted(bool muted) { m_muted = muted; }
  bool muted() const { return m_muted; }

 private:
  // The override answer for the question bit, or -1 when the code is not overridden.
  int overriddenAnswer(int code, int questionBit) const;

  int m_override[KEY_CODE_COUNT] = {};
  bool m_muted = false;
};

}  // namespace velmora
