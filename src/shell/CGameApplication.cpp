// The frame loop.
#include "shell/CGameApplication.h"

namespace velmora {

int CGameApplication::run() {
  while (handleEvents()) {
    m_fps->pace();
    updateFrame();
    if (!m_fps->skipDraw()) drawFrame();
  }
  return 0;
}

}  // namespace velmora
