// IWaitSource: a subsystem the script can wait for (text being typeset, a sound, a
// video, an HTTP request, the debugger). The engine asks it each frame whether a wait
// on one of its targets still holds, and tells it to finish one when the player skips.
#pragma once

#include <string>

namespace velmora {

class IWaitSource {
 public:
  virtual ~IWaitSource() = default;
  // True while target (a sound id, a video layer...; "" the source's default) is not over.
  virtual bool stillWaiting(const std::string& target) = 0;
  // The player skipped the wait: finish target at once.
  virtual void skip(const std::string& target) = 0;
  // For a wait measured from a target's start ("wait se=... time=..."): false when the
  // source has no such target; otherwise the clock when it started, 0 when it is not
  // running.
  virtual bool startTime(const std::string&, int& startTime) {
    startTime = 0;
    return false;
  }
};

}  // namespace velmora
