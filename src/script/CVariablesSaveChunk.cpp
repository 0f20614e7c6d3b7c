// The variables' save chunk.
#include "script/CVariablesSaveChunk.h"

#include "save/CSerializer.h"
#include "script/IScriptVariables.h"

namespace velmora {

void CVariablesSaveChunk::writeSave(CSerializer& out) const {
  out.field(1);
  out.put(m_variables.mainMap());
}

bool CVariablesSaveChunk::readSave(CSerializer& in, std::uint32_t, std::string& error) {
  std::map<std::string, std::string> values;
  if (in.select(1) || in.get(values)) {
    error = "変数が読み込めません。";
    return true;
  }
  m_variables.eraseGameVariables();
  for (const auto& [name, value] : values) m_variables.setString(name, value);
  return false;
}

}  // namespace velmora
