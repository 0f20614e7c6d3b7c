// CScriptParameters: the parameters of one script block, (name, value) pairs kept in
// one flat array sorted by name, each name once. Blocks have few parameters and a
// parsed scenario has very many blocks, so the set is one pointer wide and its entries
// share one allocation that also holds the count and capacity; an empty set allocates
// nothing. Iteration runs in name order (bytes compared unsigned, as std::string does);
// values may be changed through iteration, names only through assign, insert and erase.
#pragma once

#include <cstddef>
#include <cstdint>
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
  using iterator = value_type*;
  using const_iterator = const value_type*;
  using size_type = std::size_t;

  CScriptParameters() = default;
  // As a map built from the list: the first of equal names wins.
  CScriptParameters(std::initializer_list<value_type> entries);
  explicit CScriptParameters(const std::map<std::string, std::string>& entries);
  CScriptParameters(const CScriptParameters& other);
  CScriptParameters(CScriptParameters&& other) noexcept : m_storage(other.m_storage) {
    other.m_storage = nullptr;
  }
  CScriptParameters& operator=(const CScriptParameters& other);
  CScriptParameters& operator=(CScriptParameters&& other) noexcept;
  ~CScriptParameters();

  std::map<std::string, std::string> toMap() const;

  iterator begin() { return entries(); }
  iterator end() { return entries() + size(); }
  const_iterator begin() const { return entries(); }
  const_iterator end() const { return entries() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  size_type size() const { return m_storage != nullptr ? m_storage->size : 0; }
  bool empty() const { return size() == 0; }
  // Keeps the storage for reuse.
  void clear();
  void reserve(size_type count);

  iterator find(std::string_view name);
  const_iterator find(std::string_view name) const;
  size_type count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
  // The value under name, inserted empty when absent.
  std::string& operator[](std::string_view name);
  // The value under name; throws std::out_of_range when absent, as a map does.
  std::string& at(std::string_view name);
  const std::string& at(std::string_view name) const;
  // Adds the pair unless the name is present; the bool tells whether it was added.
  std::pair<iterator, bool> insert(value_type entry);
  // Sets the value under name, adding the name when absent.
  std::string& assign(std::string_view name, std::string value);
  size_type erase(std::string_view name);
  iterator erase(const_iterator position);

  // A set of the pairs, given in any order, each moved once into storage of the exact
  // size; of equal names the last one wins, as when they are assigned one by one.
  // The pairs are left moved-from.
  static CScriptParameters fromPairs(std::vector<value_type>& pairs);

  bool operator==(const CScriptParameters& other) const;
  bool operator!=(const CScriptParameters& other) const { return !(*this == other); }

 private:
  // The entries follow the header in the same allocation.
  struct Storage {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static_assert(sizeof(Storage) % alignof(value_type) == 0, "entries must follow the header aligned");

  value_type* entries() const {
    return m_storage != nullptr ? reinterpret_cast<value_type*>(m_storage + 1) : nullptr;
  }
  size_type capacity() const { return m_storage != nullptr ? m_storage->capacity : 0; }
  // The first entry whose name is not less than name.
  iterator lowerBound(std::string_view name) const;
  // Moves the entries into new storage of the given capacity.
  void reallocate(size_type capacity);
  // Constructs entry at position, moving later entries up; returns the new entry.
  iterator insertAt(const_iterator position, value_type&& entry);
  static Storage* allocate(size_type capacity);
  void release();

  Storage* m_storage = nullptr;
};

// A tag's parameters as the script block holds them, so tags pass them on uncopied.
using TagParameters = CScriptParameters;

}  // namespace velmora
