// ILuaHost: the engine as the Lua API object's methods see it: running and queueing
// tags, variables, the script status, position and stack, the script cache, the debug
// skip, the surfaces, the input questions, the random generator and the window-system
// services. CLuaEngineHost implements it over CVelmora.
#pragma once

#include <deque>
#include <random>
#include <string>

#include "script/CCaret.h"
#include "script/CScriptStore.h"

namespace velmora {

class CSurfaceManager;
class CVelmoraInput;
class CVelmoraTouch;
class ISystemUi;

class ILuaHost {
 public:
  virtual ~ILuaHost() = default;

  virtual int charset() const = 0;
  virtual int debugMode() const = 0;

  // Runs the block at once (not replaying).
  virtual void executeTag(CScriptBlock& block) = 0;
  // Appends the block to the current caret's injected queue.
  virtual void enqueueTag(CScriptBlock block) = 0;
  // The variable's string form, "" when absent; never creates it.
  virtual std::string variable(const std::string& name) = 0;

  virtual int scriptStatus() const = 0;
  // The previous status becomes the current one; no entry actions run.
  virtual void setScriptStatus(int status) = 0;
  virtual CCaret& caret() = 0;
  // Oldest first.
  virtual const std::deque<CCaret>& callStack() const = 0;
  virtual const CScriptStore& scripts() const = 0;
  // A target of 0 or less means no debug skip.
  virtual void setDebugSkipTarget(int index) = 0;

  // nullptr when the engine has no stage or no input.
  virtual CSurfaceManager* surfaces() = 0;
  virtual CVelmoraInput* input() = 0;
  virtual CVelmoraTouch* touch() = 0;
  virtual std::mt19937& randomGenerator() = 0;
  virtual ISystemUi& systemUi() = 0;
  // Restores the process-wide glyph cache from directory; true on failure (logged).
  virtual bool restoreFontCache(const std::string& directory) = 0;
};

}  // namespace velmora
