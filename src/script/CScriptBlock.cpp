// Text form of script blocks for the log.
#include "script/CScriptBlock.h"

namespace velmora {

const char* const CScriptBlock::kGotoName = "\vgoto";
const char* const CScriptBlock::kIndexParam = "\vindex";

const std::string& CScriptBlock::get(const std::string& parameter) const {
  static const std::string empty;
  const auto found = m_parameters.find(parameter);
  return found == m_parameters.end() ? empty : found->second;
}

std::string CScriptBlock::get(const std::string& parameter, const std::string& fallback) const {
  const auto found = m_parameters.find(parameter);
  return found == m_parameters.end() ? fallback : found->second;
}

std::string CScriptBlock::text() const {
  std::string out = "[" + m_name;
  for (const auto& [name, value] : m_parameters) {
    if (!name.empty() && name[0] == kInternalPrefix) continue;
    out += " " + name + "=\"" + value + "\"";
  }
  out += "]";
  return out;
}

}  // namespace velmora
