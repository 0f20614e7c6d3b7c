// IVarTagHost: what the "var" tag needs from the engine, and nothing more: the
// variable store, the block logger, the engine-wide charset, the engine's random
// generator, the start-up settings, and one hook for questions about engine state (screen, window, message
// layers, backlog, layers, sounds, fonts) that the subsystems owning that state answer.
#pragma once

#include <random>
#include <string>

#include "core/CConfiguration.h"

namespace velmora {

class CScriptBlock;
class CVelmoraVariables;

class IVarTagHost {
 public:
  virtual ~IVarTagHost() = default;

  virtual CVelmoraVariables& variables() = 0;
  // Logs a message about a block; message is in the engine charset.
  virtual void logBlock(int level, const CScriptBlock& block, const std::string& message) = 0;
  virtual int charset() const = 0;
  // The engine's generator, seeded once when the engine is built.
  virtual std::mt19937& randomGenerator() = 0;
  // The start-up settings ("SaveDataPath", "ApplicationArguments", ...).
  virtual const CConfiguration& configuration() const { return CConfiguration::empty(); }

  // Answers an engine-state function of the var tag (its "system" value) by writing the
  // result variables. Returns true when the answer is not available; the tag then
  // changes nothing.
  virtual bool answerEngineState(const std::string& function, const CScriptBlock& block) { return true; }
};

}  // namespace velmora
