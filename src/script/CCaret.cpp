// Wait-state helpers of the script position.
#include "script/CCaret.h"

#include <algorithm>
#include <climits>

namespace velmora {

void CCaret::resetWait() {
  waitDeadline = 0;
  waitTime = false;
  waits.clear();
}

bool CCaret::anyWaitFlag() const {
  if (waitTime) return true;
  for (const TWaitOn& wait : waits)
    if (wait.source != kVideoWait) return true;
  return false;
}

void CCaret::setDeadline(int now, long long delay) {
  const long long at = std::clamp<long long>(static_cast<long long>(now) + delay, INT_MIN, INT_MAX);
  // 0 means no deadline: one that lands there moves to -1, which has passed just the same.
  waitDeadline = at == 0 ? -1 : static_cast<int>(at);
}

}  // namespace velmora
