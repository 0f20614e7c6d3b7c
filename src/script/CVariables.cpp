// The plain variable map.
#include "script/CVariables.h"

#include <cstring>

namespace velmora {

CVariant* CVariables::find(const std::string& name) {
  const auto found = m_map.find(name);
  return found == m_map.end() ? nullptr : &found->second;
}

// An absent name reads as 0 without creating an entry; a string entry goes through CVariant's
// parse, so "0x20" reads as 32.
int CVariables::getInt(const std::string& name) {
  const CVariant* value = find(name);
  return value == nullptr ? 0 : value->getInt();
}

std::string CVariables::getString(const std::string& name) {
  const CVariant* value = find(name);
  return value == nullptr ? std::string() : value->getString();
}

// operator[] creates the entry when the name is new.
void CVariables::setInt(const std::string& name, int value) {
  m_map[name].setInt(value);
}

void CVariables::setString(const std::string& name, const std::string& value) {
  m_map[name].setString(value);
}

void CVariables::erase(const std::string& name) {
  if (name.empty()) {
    m_map.clear();
    return;
  }
  // An exact match wins: erasing "a" while "a" exists removes only "a" and leaves "a.size"; the
  // children go only when "a" itself is absent.
  if (m_map.erase(name) != 0) return;
  eraseIf([&name](const std::string& entry) { return isChildOf(entry, name); });
}

bool CVariables::hasPrefix(const std::string& name, const char* prefix) {
  return name.compare(0, std::strlen(prefix), prefix) == 0;
}

// The dot test rejects siblings sharing a prefix: "ab.c" is not a child of "a".
bool CVariables::isChildOf(const std::string& name, const std::string& parent) {
  return name.size() > parent.size() && name[parent.size()] == '.' &&
         name.compare(0, parent.size(), parent) == 0;
}

}  // namespace velmora
