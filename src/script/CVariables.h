// CVariables: a map from variable name (case-sensitive bytes) to CVariant. Reading an
// absent name gives 0 or ""; erasing a name removes it, or when it does not exist,
// every variable below it in the dotted hierarchy ("a" removes "a.size" and "a.x.y").
#pragma once

#include <string>
#include <unordered_map>

#include "script/CVariant.h"

namespace velmora {

class CVariables {
 public:
  using Map = std::unordered_map<std::string, CVariant>;

  CVariables() = default;
  virtual ~CVariables() = default;
  CVariables(const CVariables&) = default;
  CVariables& operator=(const CVariables&) = default;

  // The entry, or nullptr. The pointer stays valid until the entry is erased.
  virtual CVariant* find(const std::string& name);
  virtual int getInt(const std::string& name);
  virtual std::string getString(const std::string& name);
  virtual void setInt(const std::string& name, int value);
  virtual void setString(const std::string& name, const std::string& value);
  // "" erases everything; an existing name erases that entry; otherwise every entry
  // named name + "." + anything.
  virtual void erase(const std::string& name);

  const Map& entries() const { return m_map; }

 protected:
  // Erases the entries for which the predicate holds; returns how many went.
  template <typename Predicate>
  std::size_t eraseIf(Predicate predicate) {
    std::size_t count = 0;
    for (auto it = m_map.begin(); it != m_map.end();) {
      if (predicate(it->first)) {
        it = m_map.erase(it);
        ++count;
      } else {
        ++it;
      }
    }
    return count;
  }
  // True when name begins with prefix.
  static bool hasPrefix(const std::string& name, const char* prefix);
  // True when name is a dotted child of parent (parent + "." + something).
  static bool isChildOf(const std::string& name, const std::string& parent);

  Map m_map;
};

}  // namespace velmora
