// The engine's tag table: one owner per tag name.
#include "engine/CTagTable.h"

#include <algorithm>

namespace velmora {

// emplace never overwrites: when the name is taken, inserted.first points at the first family's
// entry, which stays in force, and the error message built below names that family and the refused
// one.
bool CTagTable::add(const std::string& family, const std::string& name, TagHandler handler,
                    std::string& error) {
  const auto inserted = m_tags.emplace(name, TEntry{std::move(handler), family});
  if (inserted.second) return true;
  error = "タグ \"" + name + "\" は " + inserted.first->second.family + " で登録済みです。" + family +
          " の定義は使われません。";
  return false;
}

// The map keeps no order, so the names are sorted to give a stable listing; for example {"wait",
// "bg"} comes back as {"bg", "wait"}.
std::vector<std::string> CTagTable::names() const {
  std::vector<std::string> names;
  names.reserve(m_tags.size());
  for (const auto& entry : m_tags) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

std::string CTagTable::familyOf(const std::string& name) const {
  const auto found = m_tags.find(name);
  return found == m_tags.end() ? std::string() : found->second.family;
}

}  // namespace velmora
