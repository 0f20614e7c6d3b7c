// The sorted flat parameter set over one raw allocation: a header with the count and
// capacity, then the entries. Entries [0, size) are constructed, the rest raw memory.
// std::string moves do not throw, so only allocations and copies can fail, and those
// happen before anything already stored is touched.
#include "core/CScriptParameters.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace velmora {

CScriptParameters::CScriptParameters(std::initializer_list<value_type> entries) {
  // reserve avoids regrowth, and insert skips a name already present, so the first of equal names
  // wins.
  reserve(entries.size());
  for (const value_type& entry : entries) insert(entry);
}

CScriptParameters::CScriptParameters(const std::map<std::string, std::string>& entries) {
  reserve(entries.size());
  // A std::map is already sorted with unique keys, so appending at end() keeps the order without
  // searching.
  for (const auto& entry : entries) insertAt(end(), value_type(entry));
}

CScriptParameters::CScriptParameters(const CScriptParameters& other) {
  // An empty source leaves m_storage null, the same as a default-constructed set.
  if (other.empty()) return;
  Storage* storage = allocate(other.size());
  try {
    // The capacity is exactly other.size(). If a string copy throws, uninitialized_copy destroys
    // what it built, and the block is freed here before rethrowing.
    std::uninitialized_copy(other.begin(), other.end(), reinterpret_cast<value_type*>(storage + 1));
  } catch (...) {
    ::operator delete(storage);
    throw;
  }
  // The count is set only after every entry exists, so it never covers raw slots.
  storage->size = static_cast<std::uint32_t>(other.size());
  m_storage = storage;
}

CScriptParameters& CScriptParameters::operator=(const CScriptParameters& other) {
  // The copy is made first; if it throws, *this is left unchanged.
  if (this != &other) *this = CScriptParameters(other);
  return *this;
}

CScriptParameters& CScriptParameters::operator=(CScriptParameters&& other) noexcept {
  if (this != &other) {
    release();
    m_storage = other.m_storage;
    other.m_storage = nullptr;
  }
  return *this;
}

CScriptParameters::~CScriptParameters() {
  release();
}

std::map<std::string, std::string> CScriptParameters::toMap() const {
  return std::map<std::string, std::string>(begin(), end());
}

CScriptParameters::Storage* CScriptParameters::allocate(size_type capacity) {
  // Count and capacity are 32-bit fields, so a larger capacity throws before any memory is
  // allocated.
  if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many parameters");
  void* raw = ::operator new(sizeof(Storage) + capacity * sizeof(value_type));
  // Only the header is constructed here; the entry slots stay raw until insertAt or a copy fills
  // them.
  return new (raw) Storage{0, static_cast<std::uint32_t>(capacity)};
}

void CScriptParameters::release() {
  if (m_storage == nullptr) return;
  // Only [0, size) holds constructed entries; the slots beyond that are raw and must not be
  // destroyed.
  std::destroy(begin(), end());
  ::operator delete(m_storage);
  m_storage = nullptr;
}

void CScriptParameters::clear() {
  if (m_storage == nullptr) return;
  std::destroy(begin(), end());
  // The block and its capacity stay allocated for reuse.
  m_storage->size = 0;
}

void CScriptParameters::reserve(size_type count) {
  if (count > capacity()) reallocate(count);
}

void CScriptParameters::reallocate(size_type newCapacity) {
  Storage* storage = allocate(newCapacity);
  // The moves do not throw. release then destroys the moved-from originals and frees the old
  // block.
  std::uninitialized_move(begin(), end(), reinterpret_cast<value_type*>(storage + 1));
  storage->size = static_cast<std::uint32_t>(size());
  release();
  m_storage = storage;
}

CScriptParameters::iterator CScriptParameters::insertAt(const_iterator position, value_type&& entry) {
  // The index is taken before reallocate, because position points into the old block.
  const auto index = static_cast<size_type>(position - begin());
  // Capacity grows 0, 1, 2, 4, and so on.
  if (size() == capacity()) reallocate(std::max<size_type>(1, 2 * capacity()));
  value_type* first = entries();
  const size_type count = size();
  if (index == count) {
    new (first + count) value_type(std::move(entry));
  } else {
    // The end slot is raw memory, so the last entry is move-constructed into it, and only
    // constructed slots are move-assigned. For example, inserting b at index 1 into [a, c, d]
    // builds slot 3 from d, moves c into slot 2, then assigns b to slot 1.
    new (first + count) value_type(std::move(first[count - 1]));
    std::move_backward(first + index, first + count - 1, first + count);
    first[index] = std::move(entry);
  }
  ++m_storage->size;
  return first + index;
}

CScriptParameters::iterator CScriptParameters::erase(const_iterator position) {
  value_type* first = entries();
  const auto index = static_cast<size_type>(position - first);
  // Later entries shift down by move-assignment, leaving a moved-from duplicate in the last slot,
  // which is destroyed next.
  std::move(first + index + 1, first + size(), first + index);
  std::destroy_at(first + size() - 1);
  --m_storage->size;
  return first + index;
}

CScriptParameters::iterator CScriptParameters::lowerBound(std::string_view name) const {
  // With no storage, entries() is nullptr and size 0, so the search returns nullptr, which equals
  // end().
  return std::lower_bound(entries(), entries() + size(), name,
                          [](const value_type& entry, std::string_view key) { return entry.first < key; });
}

CScriptParameters::iterator CScriptParameters::find(std::string_view name) {
  const iterator found = lowerBound(name);
  // lowerBound lands on the first name not less than name; the equality check tells a hit from an
  // insertion point.
  return found != end() && found->first == name ? found : end();
}

CScriptParameters::const_iterator CScriptParameters::find(std::string_view name) const {
  const const_iterator found = lowerBound(name);
  return found != end() && found->first == name ? found : end();
}

std::string& CScriptParameters::operator[](std::string_view name) {
  const iterator found = lowerBound(name);
  if (found != end() && found->first == name) return found->second;
  // Inserting at the lower bound keeps the entries sorted.
  return insertAt(found, value_type(std::string(name), std::string()))->second;
}

std::string& CScriptParameters::at(std::string_view name) {
  const iterator found = find(name);
  if (found == end()) throw std::out_of_range("no such parameter");
  return found->second;
}

const std::string& CScriptParameters::at(std::string_view name) const {
  const const_iterator found = find(name);
  if (found == end()) throw std::out_of_range("no such parameter");
  return found->second;
}

std::pair<CScriptParameters::iterator, bool> CScriptParameters::insert(value_type entry) {
  const iterator found = lowerBound(entry.first);
  // When the name is present, the entry is discarded and the existing one is returned unchanged.
  if (found != end() && found->first == entry.first) return {found, false};
  return {insertAt(found, std::move(entry)), true};
}

std::string& CScriptParameters::assign(std::string_view name, std::string value) {
  std::string& slot = (*this)[name];
  slot = std::move(value);
  return slot;
}

CScriptParameters::size_type CScriptParameters::erase(std::string_view name) {
  const iterator found = find(name);
  if (found == end()) return 0;
  erase(found);
  return 1;
}

CScriptParameters CScriptParameters::fromPairs(std::vector<value_type>& pairs) {
  CScriptParameters result;
  const std::size_t count = pairs.size();
  if (count == 0) return result;
  // Sorting indexes by (name, position) puts equal names together, the last one last,
  // without moving the strings themselves more than once. Tags have few parameters, so
  // the indexes usually fit on the stack.
  std::uint32_t inPlace[16];
  std::vector<std::uint32_t> onHeap;
  std::uint32_t* order = inPlace;
  if (count > std::size(inPlace)) {
    onHeap.resize(count);
    order = onHeap.data();
  }
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  // Ties on the name are broken by original index, so the last given of equal names sorts last.
  std::sort(order, order + count, [&pairs](std::uint32_t a, std::uint32_t b) {
    const int compared = pairs[a].first.compare(pairs[b].first);
    return compared != 0 ? compared < 0 : a < b;
  });
  // An entry is skipped when the next one in sorted order has the same name. For example, pairs
  // [b=1, a=2, b=3] give the order [1, 0, 2]; the first b is skipped, leaving a=2 and b=3 with
  // unique = 2.
  auto replacedLater = [&](std::size_t i) {
    return i + 1 < count && pairs[order[i]].first == pairs[order[i + 1]].first;
  };
  std::size_t unique = 0;
  for (std::size_t i = 0; i < count; ++i) unique += replacedLater(i) ? 0 : 1;
  // The storage is sized to exactly the surviving names, so it never reallocates while being
  // filled.
  result.m_storage = allocate(unique);
  for (std::size_t i = 0; i < count; ++i) {
    if (replacedLater(i)) continue;
    new (result.entries() + result.m_storage->size) value_type(std::move(pairs[order[i]]));
    // The count rises after each construction, so it only ever covers built entries.
    ++result.m_storage->size;
  }
  return result;
}

bool CScriptParameters::operator==(const CScriptParameters& other) const {
  // The sizes are compared first because std::equal reads as many entries from other as this set
  // has.
  return size() == other.size() && std::equal(begin(), end(), other.begin());
}

}  // namespace velmora
