// Text form of script blocks for the log.
#include "script/CScriptBlock.h"

#include "save/CSerializer.h"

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

template <class Self, class Fields>
void CScriptBlock::describeFields(Self& self, Fields& fields) {
  fields(2, self.m_line);
  fields(3, self.m_name);
  fields(4, self.m_parameters);
}

void CScriptBlock::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  describeFields(*this, writer);
}

void CScriptBlock::deserialize(CSerializer& serializer) {
  CSerializer::CFieldReader reader(serializer);
  describeFields(*this, reader);
  // Old images stored text as a block whose name was the text, marked by field 1 = 0.
  std::int32_t kind = -1;
  if (!reader(1, kind) && kind == 0) {
    m_parameters["data"] = std::move(m_name);
    m_name = "print";
  }
}

}  // namespace velmora
