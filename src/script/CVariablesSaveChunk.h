// CVariablesSaveChunk: the variables as a save chunk ("variables", version 1): every
// game variable of the main map (no "g.", "s." or "t." prefix) by name with its string
// form. Reading sets each one; the game's own variables are dropped first, so none from
// before the load stays behind.
#pragma once

#include "save/ISaveParticipant.h"

namespace velmora {

class IScriptVariables;

class CVariablesSaveChunk : public ISaveParticipant {
 public:
  explicit CVariablesSaveChunk(IScriptVariables& variables) : m_variables(variables) {}

  std::string saveId() const override { return "variables"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer& out) const override;
  bool readSave(CSerializer& in, std::uint32_t version, std::string& error) override;

 private:
  IScriptVariables& m_variables;
};

}  // namespace velmora
