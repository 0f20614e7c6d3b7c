// CHeadlessInput: the role questions answered without devices, for headless runs. With
// an autoclick period N the left button goes down in frames N, 2N, ... and up in the
// frame after, so the roles that hold the left button by default are decided then.
#pragma once

#include <functional>

#include "script/IRoleInput.h"

namespace velmora {

class CHeadlessInput : public IRoleInput {
 public:
  // frameNumber tells the number of the frame being run (from 0).
  CHeadlessInput(int autoclickPeriod, std::function<int()> frameNumber)
      : m_period(autoclickPeriod), m_frameNumber(std::move(frameNumber)) {}

  void update(int now) override;
  bool roleDecided(int role) const override;
  bool roleDown(int role) const override;
  bool keyDecided(int) const override { return false; }

  // The roles whose default keys include the left button.
  static bool leftButtonRole(int role);

 private:
  int m_period;
  std::function<int()> m_frameNumber;
  bool m_buttonWentDown = false;
  bool m_buttonHeld = false;
};

}  // namespace velmora
