// CGameApplication: the application loop. Waiting events are handled first; when none
// is waiting, one frame is paced, updated and, unless it came late, drawn.
#pragma once

#include <memory>

#include "shell/CFps.h"

namespace velmora {

class CGameApplication {
 public:
  explicit CGameApplication(std::shared_ptr<CFps> fps) : m_fps(std::move(fps)) {}
  virtual ~CGameApplication() = default;

  // Returns when the application quits.
  virtual int run();
  virtual void updateFrame() = 0;
  virtual void drawFrame() = 0;

  CFps& fps() { return *m_fps; }

 protected:
  // Handles every waiting event; returns false once the application must quit.
  virtual bool handleEvents() = 0;

  std::shared_ptr<CFps> m_fps;
};

}  // namespace velmora
