// The variables' save chunk.
#include "script/CVariablesSaveChunk.h"

#include "save/CSerializer.h"
#include "script/IScriptVariables.h"

namespace velmora {

namespace {

// The global ("g.") and system ("s.") scopes live in their own files and temporary
// ("t.") variables are never saved: a game save holds the game's variables only, so
// loading an old save never takes back global progress or the player's settings.
bool isGameVariable(const std::string& name) {
  return name.rfind("g.", 0) != 0 && name.rfind("s.", 0) != 0 && name.rfind("t.", 0) != 0;
}

}  // namespace

void CVariablesSaveChunk::writeSave(CSerializer& out) const {
  std::map<std::string, std::string> game;
  for (auto& [name, value] : m_variables.mainMap())
    if (isGameVariable(name)) game.emplace(name, value);
  out.field(1);
  out.put(game);
}

bool CVariablesSaveChunk::readSave(CSerializer& in, std::uint32_t, std::string& error) {
  std::map<std::string, std::string> values;
  if (in.select(1) || in.get(values)) {
    error = "変数が読み込めません。";
    return true;
  }
  m_variables.eraseGameVariables();
  for (const auto& [name, value] : values)
    if (isGameVariable(name)) m_variables.setString(name, value);
  return false;
}

}  // namespace velmora
