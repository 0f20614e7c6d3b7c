// The configuration store singleton; created on first use, destroyed at shutdown.
#include "shell/CDynamicVariables.h"

#include <memory>

namespace velmora {

namespace {
std::unique_ptr<CDynamicVariables>& storage() {
  static std::unique_ptr<CDynamicVariables> store;
  return store;
}

template <typename T>
T readAs(const std::unordered_map<std::string, std::variant<bool, int, std::string, CDynamicVariables::StringMap>>& values,
         const std::string& key) {
  const auto found = values.find(key);
  if (found == values.end()) return T();
  if (const T* value = std::get_if<T>(&found->second)) return *value;
  return T();
}
}  // namespace

CDynamicVariables& CDynamicVariables::instance() {
  auto& store = storage();
  if (!store) store = std::make_unique<CDynamicVariables>();
  return *store;
}

void CDynamicVariables::destroyInstance() { storage().reset(); }

void CDynamicVariables::setBool(const std::string& key, bool value) { m_values[key] = value; }
void CDynamicVariables::setInt(const std::string& key, int value) { m_values[key] = value; }
void CDynamicVariables::setString(const std::string& key, const std::string& value) { m_values[key] = value; }
void CDynamicVariables::setMap(const std::string& key, const StringMap& value) { m_values[key] = value; }

std::string CDynamicVariables::getString(const std::string& key) const { return readAs<std::string>(m_values, key); }
int CDynamicVariables::getInt(const std::string& key) const { return readAs<int>(m_values, key); }
bool CDynamicVariables::getBool(const std::string& key) const { return readAs<bool>(m_values, key); }
CDynamicVariables::StringMap CDynamicVariables::getMap(const std::string& key) const {
  return readAs<StringMap>(m_values, key);
}

}  // namespace velmora
