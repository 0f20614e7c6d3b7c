// The typed settings store: one variant per key.
#include "core/CConfiguration.h"

namespace velmora {

namespace {
// Returns a value-initialized T ("", 0, false or an empty map) both for a missing key and for a
// key holding another alternative. get_if tests the active alternative without throwing.
template <typename T, typename Values>
T readAs(const Values& values, const std::string& key) {
  const auto found = values.find(key);
  if (found == values.end()) return T();
  if (const T* value = std::get_if<T>(&found->second)) return *value;
  return T();
}
}  // namespace

// Built on the first call and shared by every caller; nothing can add keys to it through the const
// reference.
const CConfiguration& CConfiguration::empty() {
  static const CConfiguration none;
  return none;
}

void CConfiguration::setBool(const std::string& key, bool value) {
  // Assignment replaces the whole variant, so setInt followed by setString on one key makes getInt
  // return 0.
  m_values[key] = value;
}
void CConfiguration::setInt(const std::string& key, int value) {
  m_values[key] = value;
}
void CConfiguration::setString(const std::string& key, const std::string& value) {
  m_values[key] = value;
}
void CConfiguration::setMap(const std::string& key, const StringMap& value) {
  m_values[key] = value;
}

std::string CConfiguration::getString(const std::string& key) const {
  return readAs<std::string>(m_values, key);
}
int CConfiguration::getInt(const std::string& key) const {
  return readAs<int>(m_values, key);
}
bool CConfiguration::getBool(const std::string& key) const {
  return readAs<bool>(m_values, key);
}
CConfiguration::StringMap CConfiguration::getMap(const std::string& key) const {
  return readAs<StringMap>(m_values, key);
}

}  // namespace velmora
