// The sorted flat parameter set. Names compare as std::string does (bytes unsigned), so
// iteration and the saved form follow the same order as a std::map of the same pairs.
#include "script/CScriptParameters.h"

#include <algorithm>
#include <iterator>

namespace velmora {

// Each entry goes through insert, which refuses a name already present, so the first of equal
// names wins: {{"a","1"},{"a","2"}} holds a=1. The reserve counts every list entry, so it can
// exceed the final size.
CScriptParameters::CScriptParameters(std::initializer_list<value_type> entries) {
  m_entries.reserve(entries.size());
  for (const value_type& entry : entries) insert(entry);
}

// A std::map already iterates in std::string order with each name once, so copying its range keeps
// the sorted, unique invariant without sorting.
CScriptParameters::CScriptParameters(const std::map<std::string, std::string>& entries)
    : m_entries(entries.begin(), entries.end()) {}

std::map<std::string, std::string> CScriptParameters::toMap() const {
  return std::map<std::string, std::string>(m_entries.begin(), m_entries.end());
}

// Binary search depends on m_entries staying sorted by name. Every insertion path places entries
// at this position to keep that true.
CScriptParameters::iterator CScriptParameters::lowerBound(std::string_view name) {
  return std::lower_bound(m_entries.begin(), m_entries.end(), name,
                          [](const value_type& entry, std::string_view key) { return entry.first < key; });
}

CScriptParameters::const_iterator CScriptParameters::lowerBound(std::string_view name) const {
  return std::lower_bound(m_entries.begin(), m_entries.end(), name,
                          [](const value_type& entry, std::string_view key) { return entry.first < key; });
}

// The search lands on the first name not less than the key, so equality must be checked. With
// names a and c, looking up "b" lands on c and returns end().
CScriptParameters::iterator CScriptParameters::find(std::string_view name) {
  const iterator found = lowerBound(name);
  return found != m_entries.end() && found->first == name ? found : m_entries.end();
}

CScriptParameters::const_iterator CScriptParameters::find(std::string_view name) const {
  const const_iterator found = lowerBound(name);
  return found != m_entries.end() && found->first == name ? found : m_entries.end();
}

// An absent name is emplaced at its lower bound, which keeps the order. The vector insert shifts
// later entries, so iterators and references into the set become invalid.
std::string& CScriptParameters::operator[](std::string_view name) {
  const iterator found = lowerBound(name);
  if (found != m_entries.end() && found->first == name) return found->second;
  return m_entries.emplace(found, std::string(name), std::string())->second;
}

// When the name exists, the existing entry is returned and the passed pair is discarded. Otherwise
// the pair is moved into its sorted slot.
std::pair<CScriptParameters::iterator, bool> CScriptParameters::insert(value_type entry) {
  const iterator found = lowerBound(entry.first);
  if (found != m_entries.end() && found->first == entry.first) return {found, false};
  return {m_entries.insert(found, std::move(entry)), true};
}

std::string& CScriptParameters::assign(std::string_view name, std::string value) {
  std::string& slot = (*this)[name];
  slot = std::move(value);
  return slot;
}

// The result is 0 or 1, as with std::map::erase, since a name occurs at most once.
CScriptParameters::size_type CScriptParameters::erase(std::string_view name) {
  const iterator found = find(name);
  if (found == m_entries.end()) return 0;
  m_entries.erase(found);
  return 1;
}

// The set's entries are moved, not copied, into a vector reserved to their count. clear() then
// keeps this vector's capacity for refilling.
CScriptParameters CScriptParameters::takeFitted() {
  CScriptParameters fitted;
  fitted.m_entries.reserve(m_entries.size());
  std::move(m_entries.begin(), m_entries.end(), std::back_inserter(fitted.m_entries));
  m_entries.clear();
  return fitted;
}

}  // namespace velmora
