// The engine's variable store behind the engine core's interface.
#include "script/CEngineVariables.h"

namespace velmora {

CEngineVariables::CEngineVariables(int charset) : m_store(charset) {
  m_store.addQuote('\'');
}

void CEngineVariables::setLocal(const std::string& name, const std::string& value) {
  if (CVariables* frame = m_store.topFrame()) frame->setString(name, value);
}

std::map<std::string, std::string> CEngineVariables::mainMap() {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : m_store.entries()) out[name] = value.getString();
  return out;
}

}  // namespace velmora
