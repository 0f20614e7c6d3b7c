// Text form of script blocks for the log, the interned origin file names, and the saved
// form (the parameters are written as the serializer writes a string map, so images do
// not depend on how a block holds them).
#include "script/CScriptBlock.h"

#include <map>
#include <mutex>
#include <unordered_set>

#include "save/CSerializer.h"

namespace velmora {

namespace {
// Distinct origin file names are few (script files); each is kept once for the life
// of the process. Nodes of an unordered_set never move, so the pointers stay valid.
const std::string* internFileName(const std::string& file) {
  static std::mutex lock;
  static std::unordered_set<std::string> names;
  const std::lock_guard<std::mutex> guard(lock);
  return &*names.insert(file).first;
}
}  // namespace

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

const std::string& CScriptBlock::file() const {
  static const std::string none;
  return m_file != nullptr ? *m_file : none;
}

void CScriptBlock::setFile(const std::string& file) {
  m_file = file.empty() ? nullptr : internFileName(file);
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

void CScriptBlock::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  writer(2, m_line);
  writer(3, m_name);
  serializer.field(4);
  serializer.put(static_cast<std::uint32_t>(m_parameters.size()));
  for (const auto& [name, value] : m_parameters) {
    serializer.put(name);
    serializer.put(value);
  }
}

void CScriptBlock::deserialize(CSerializer& serializer) {
  CSerializer::CFieldReader reader(serializer);
  reader(2, m_line);
  reader(3, m_name);
  std::map<std::string, std::string> parameters;
  if (!reader(4, parameters)) m_parameters = Parameters(parameters);
  // Old images stored text as a block whose name was the text, marked by field 1 = 0.
  std::int32_t kind = -1;
  if (!reader(1, kind) && kind == 0) {
    m_parameters["data"] = std::move(m_name);
    m_name = "print";
  }
}

}  // namespace velmora
