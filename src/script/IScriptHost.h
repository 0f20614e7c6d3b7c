// IScriptHost: the engine as the control, mode and system tags see it: the tag context
// (log, variables, clock, waits) plus the script position and status, the call stack
// operations and the modes. Operations that can fail return true on failure.
#pragma once

#include <string>
#include <vector>

#include "script/CCaret.h"
#include "script/CScriptSettings.h"
#include "script/ITagContext.h"

namespace velmora {

class CScriptBlock;
class IEngineSound;
class IScriptVariables;
class ISystemUi;

class IScriptHost : public ITagContext {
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

  virtual ~IScriptHost() = default;

  virtual CScriptSettings& settings() = 0;
  virtual ISystemUi& systemUi() = 0;
  // The sound unit; null when the engine has none.
  virtual IEngineSound* sound() { return nullptr; }

  // Position and status.
  virtual CCaret& caret() = 0;
  virtual int status() const = 0;
  virtual void setStatus(int status) = 0;
  // Returns to the status that setStatus remembered (and fires held handlers).
  virtual void restoreStatus() = 0;
  virtual bool jumpTo(const std::string& file, const std::string& label) = 0;
  virtual bool callTo(const std::string& file, const std::string& label) = 0;
  virtual bool returnFrom() = 0;
  virtual void executeTag(CScriptBlock& block, bool replaying) = 0;
  virtual std::vector<std::string>& macroFiles() = 0;

  // Modes. Turning a mode on may be refused (automode not allowed...).
  // The debugger's run to a block, through every wait.
  virtual bool debugSkipping() const = 0;
  virtual bool automode() const = 0;
  virtual void setAutomode(bool on, bool force) = 0;
  virtual bool commandSkip() const = 0;
  virtual void setCommandSkip(bool on, bool force) = 0;
  virtual void setSkipAllowed(bool allowed) = 0;
  virtual void requestRightClick() = 0;
  virtual void requestHide() = 0;
  virtual void requestBacklog() = 0;

  // Developer services.
  virtual int debugMode() const = 0;
  virtual void setDebugMode(int mode) = 0;
  virtual void setDebugLevel(int level) = 0;
  // Discards the script cache and reloads every file of the call stack and the caret.
  virtual void reloadScripts() = 0;
  // Runs the boot script again, keeping the variables.
  virtual void reset() = 0;
};

}  // namespace velmora
