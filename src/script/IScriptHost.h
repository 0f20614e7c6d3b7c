// IScriptHost: the engine as the control, mode and system tags see it: the script status
// (IScriptStatus, over the tag context: log, variables, clock, waits) plus the script
// position, the call stack operations and the modes. Operations that can fail return
// true on failure.
#pragma once

#include <string>
#include <vector>

#include "script/CCaret.h"
#include "script/CScriptSettings.h"
#include "script/IScriptStatus.h"

namespace velmora {

class CScriptBlock;
class IScriptVariables;
class ISystemUi;
class IWaitSource;

class IScriptHost : public IScriptStatus {
 public:
  virtual ~IScriptHost() = default;

  virtual CScriptSettings& settings() = 0;
  virtual ISystemUi& systemUi() = 0;
  // The registered wait source of a name ("sound", "text"...); null when none is.
  virtual IWaitSource* waitSource(const std::string& name) const = 0;

  // Position.
  virtual CCaret& caret() = 0;
  virtual bool jumpTo(const std::string& file, const std::string& label) = 0;
  virtual bool callTo(const std::string& file, const std::string& label) = 0;
  virtual bool returnFrom() = 0;
  virtual void executeTag(CScriptBlock& block, bool replaying) = 0;
  virtual std::vector<std::string>& macroFiles() = 0;

  // Modes. Turning a mode on may be refused (automode not allowed...).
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
