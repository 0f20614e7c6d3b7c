// CScriptParameters: the parameters of one script block, (name, value) pairs kept in
// one flat array sorted by name, each name once. Blocks have few parameters, so one
// allocation per block beats a tree node per parameter, and a parsed scenario of many
// thousands of blocks stays a small multiple of its text. Iteration runs in name order;
// values may be changed through iteration, names only through set, erase and insert.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class CScriptParameters {
 public:
  using value_type = std::pair<std::string, std::string>;
  using Entries = std::vector<value_type>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;
  using size_type = std::size_t;

  CScriptParameters() = default;
  // As a map built from the list: the first of equal names wins.
  CScriptParameters(std::initializer_list<value_type> entries);
  explicit CScriptParameters(const std::map<std::string, std::string>& entries);
  std::map<std::string, std::string> toMap() const;

  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  const_iterator cbegin() const { return m_entries.cbegin(); }
  const_iterator cend() const { return m_entries.cend(); }
  size_type size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void clear() { m_entries.clear(); }
  void reserve(size_type count) { m_entries.reserve(count); }

  iterator find(std::string_view name);
  const_iterator find(std::string_view name) const;
  size_type count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
  // The value under name, inserted empty when absent.
  std::string& operator[](std::string_view name);
  // Adds the pair unless the name is present; the bool tells whether it was added.
  std::pair<iterator, bool> insert(value_type entry);
  // Sets the value under name, adding the name when absent.
  std::string& assign(std::string_view name, std::string value);
  size_type erase(std::string_view name);
  iterator erase(const_iterator position) { return m_entries.erase(position); }

  // Moves every entry into a new set whose storage fits them exactly and empties this
  // one, which keeps its capacity for the next use (the parser's scratch set).
  CScriptParameters takeFitted();

  bool operator==(const CScriptParameters& other) const { return m_entries == other.m_entries; }
  bool operator!=(const CScriptParameters& other) const { return !(*this == other); }

 private:
  // The first entry whose name is not less than name.
  iterator lowerBound(std::string_view name);
  const_iterator lowerBound(std::string_view name) const;

  Entries m_entries;
};

}  // namespace velmora
