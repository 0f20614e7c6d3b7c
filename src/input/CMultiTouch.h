// CMultiTouch: the gesture recognizer as the engine owns it, with whether the system
// offers a touch device ("s.windowstouch"). Finger events reach it from the input
// source whether or not a device was seen, so scripted touches act in headless runs.
#pragma once

#include "input/CMultiTouchBase.h"

namespace velmora {

class CMultiTouch : public CMultiTouchBase {
 public:
  bool isAvailable() const { return m_available; }
  void setAvailable(bool available) { m_available = available; }

 private:
  bool m_available = false;
};

}  // namespace velmora
