// ITagContext: what every tag family may use of the engine, whatever its subsystem:
// the log, the variables, the charset, the frame clock, whether the player skips, and
// holding the script on a wait source until it finishes. Families that move the caret
// or switch modes get the wider IScriptHost instead.
#pragma once

#include <string>

namespace velmora {

class CScriptBlock;
class IScriptVariables;

class ITagContext {
 public:
  virtual ~ITagContext() = default;

  virtual IScriptVariables& variables() = 0;
  virtual int charset() const = 0;
  // The time of the frame being run (milliseconds).
  virtual int now() const = 0;
  // True while any skip mode runs: waits end at once.
  virtual bool skipping() const = 0;
  // format is a UTF-8 literal (printf style).
  virtual void log(int level, const char* format, ...) = 0;
  virtual void logBlock(int level, const CScriptBlock& block, const char* format, ...) = 0;

  // Makes the current wait also wait for target of the named wait source ("text",
  // "sound", "video"...): the script goes on once the source says it is over. A source
  // nobody registered is over at once.
  virtual void beginWait(const std::string& source, const std::string& target) = 0;
  // Drops every wait on the named source from the current wait.
  virtual void endWait(const std::string& source) = 0;
};

}  // namespace velmora
