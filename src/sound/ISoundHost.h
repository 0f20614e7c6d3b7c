// ISoundHost: what the sound tags need from the engine, and nothing more: the block log,
// the variables, the skipping state, the frame clock and the firing of event handlers.
#pragma once

#include <string>

namespace velmora {

class CScriptBlock;
class IScriptVariables;

class ISoundHost {
 public:
  virtual ~ISoundHost() = default;
  // message is in the engine charset.
  virtual void logBlock(int level, const CScriptBlock& block, const std::string& message) = 0;
  virtual void log(int level, const std::string& message) = 0;
  virtual IScriptVariables& variables() = 0;
  // Skip on and command skip or control skip active.
  virtual bool skipping() const = 0;
  // The debugger's skip, during which no sound tag plays anything.
  virtual bool debugSkipping() const = 0;
  // The file of the script running now (a handler's lone "label" belongs to it).
  virtual std::string currentFile() const = 0;
  // The end of a sound with a handler: the engine's forced kind-0 event.
  virtual void soundFinished(const CScriptBlock& handler) = 0;
  // The engine's frame clock in milliseconds.
  virtual int now() const = 0;
};

}  // namespace velmora
