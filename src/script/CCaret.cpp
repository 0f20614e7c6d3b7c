// Wait-state helpers of the script position.
#include "script/CCaret.h"

namespace velmora {

void CCaret::resetWait() {
  waitDeadline = 0;
  waitTime = waitTextTween = waitSecondTween = waitSound = false;
  soundName.clear();
  soundHandle = 0;
  waitVideo = false;
  videoName.clear();
}

}  // namespace velmora
