// CVelmoraTouch: the engine's touch input. Gestures become injected key states of the
// input table (1 for one finger, 139 and 140 for two and three, 143 for a hold,
// 151-154 for flicks) and pointer positions, so scripts and key roles see touches as
// ordinary input. While disabled (a dialog is open) gestures inject nothing.
#pragma once

#include "input/CMultiTouch.h"
#include "input/IInputSource.h"

namespace velmora {

class CInputBase;

class CVelmoraTouch : public CMultiTouch, public ITouchSource {
 public:
  explicit CVelmoraTouch(CInputBase& input) : m_input(input) {}

  bool isTouching() const override { return getTouchCount() > 0; }
  void setDisabled(bool disabled) { m_disabled = disabled; }
  bool disabled() const { return m_disabled; }
  // Applies one finger event from an input source at the frame time now.
  void apply(const TTouchEvent& event, std::uint32_t now);

 protected:
  void onGestureBegin(int count) override;
  void onHold() override;
  void onMove() override;
  void onTap(int count) override;
  void onFlick(int direction) override;

 private:
  CInputBase& m_input;
  bool m_disabled = false;
};

}  // namespace velmora
