// CSystemVariables: the engine's "s." variables: the defaults a fresh start writes
// (volumes, versions, paths, build facts) and the mode status variables, which follow
// the modes and are 0 whenever the game (re)starts.
#pragma once

namespace velmora {

class CConfiguration;
class IScriptVariables;

class CSystemVariables {
 public:
  static void setDefaults(IScriptVariables& variables, const CConfiguration& configuration);
  static void clearModeStatus(IScriptVariables& variables);
};

}  // namespace velmora
