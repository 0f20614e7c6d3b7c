// IScriptStatus: the engine as a family sees it that holds the script on a status of its
// own (a tween waited for, a transition) but moves no caret and switches no mode: the
// tag context plus the status machine and whether a debug skip runs. IScriptHost extends
// it with the caret, the call stack and the modes.
#pragma once

#include "script/ITagContext.h"

namespace velmora {

class IScriptStatus : public ITagContext {
 public:
  // The script status: what the scenario waits for. 13 holds every change but its own
  // release.
  enum Status {
    STATUS_RUN = 0,
    STATUS_CLICK_WAIT = 1,
    STATUS_TRANSITION = 2,
    STATUS_PAGE_STOP = 3,
    STATUS_WAIT = 4,
    STATUS_HIDDEN = 5,
    STATUS_BACKLOG = 6,
    STATUS_VIDEO = 7,
    STATUS_HTTP = 8,
    STATUS_DIALOG = 9,
    STATUS_LOCKED = 13,
    STATUS_EXIT = 14,
  };

  virtual int status() const = 0;
  virtual void setStatus(int status) = 0;
  // Returns to the status that setStatus remembered (and fires held handlers).
  virtual void restoreStatus() = 0;
  // The debugger's run to a block, through every wait.
  virtual bool debugSkipping() const = 0;
};

}  // namespace velmora
