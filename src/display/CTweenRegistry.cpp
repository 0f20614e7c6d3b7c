// CTweenRegistry: a tween is destroyed only once no registry operation holds a reference
// into the lists, because destroying it may release a layer whose teardown stops tweens.
#include "display/CTweenRegistry.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace velmora {

CTweenRegistry& CTweenRegistry::instance() {
  static CTweenRegistry registry;
  return registry;
}

CTweenRegistry::~CTweenRegistry() {
  clear();
}

int CTweenRegistry::add(std::unique_ptr<ITween> tween) {
  if (!tween || m_lastId == INT_MAX) return -1;
  const int id = ++m_lastId;
  (m_updating ? m_pending : m_active).push_back(Entry{id, std::move(tween), false});
  return id;
}

void CTweenRegistry::update(std::uint32_t now) {
  if (m_updating) return;
  m_updating = true;
  // Indexes, not iterators: nothing is added to or removed from m_active during the pass.
  for (std::size_t i = 0; i < m_active.size(); ++i) {
    Entry& entry = m_active[i];
    if (!entry.ended && entry.tween->update(now)) m_active[i].ended = true;
  }
  m_updating = false;
  removeEnded();
}

void CTweenRegistry::removeEnded() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_active.size(); ++i) {
    if (m_active[i].ended)
      m_ended.push_back(std::move(m_active[i].tween));
    else if (kept++ != i)
      m_active[kept - 1] = std::move(m_active[i]);
  }
  m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(kept), m_active.end());
  for (Entry& entry : m_pending) m_active.push_back(std::move(entry));
  m_pending.clear();
  // Destructors may come back into the registry, so they run on a list of their own;
  // the storage is handed back afterwards so that later frames need no allocation.
  std::vector<std::unique_ptr<ITween>> dying;
  dying.swap(m_ended);
  dying.clear();
  if (m_ended.empty()) m_ended.swap(dying);
}

template <typename List>
auto CTweenRegistry::find(List& entries, int id) -> decltype(&entries[0]) {
  auto it = std::lower_bound(entries.begin(), entries.end(), id,
                             [](const Entry& entry, int key) { return entry.id < key; });
  return it != entries.end() && it->id == id && !it->ended ? &*it : nullptr;
}

// During a pass a running tween is only marked: it may be the one whose completion call
// got here. Otherwise the tween leaves the lists before its action runs, so the action
// may add, stop or finish others freely.
template <typename Action>
bool CTweenRegistry::end(int id, Action action) {
  Entry* entry = find(m_active, id);
  if (entry && m_updating) {
    entry->ended = true;
    action(*entry->tween);
    return false;
  }
  Entries& list = entry ? m_active : m_pending;
  if (!entry) entry = find(m_pending, id);
  if (!entry) return true;
  std::unique_ptr<ITween> tween = std::move(entry->tween);
  list.erase(list.begin() + (entry - list.data()));
  action(*tween);
  return false;
}

bool CTweenRegistry::stop(int id) {
  return end(id, [](ITween& tween) { tween.stop(); });
}

bool CTweenRegistry::finish(int id) {
  return end(id, [](ITween& tween) { tween.finish(); });
}

void CTweenRegistry::stopEach(std::vector<int> ids) {
  for (int id : ids) stop(id);
}

void CTweenRegistry::finishEach(std::vector<int> ids) {
  for (int id : ids) finish(id);
}

void CTweenRegistry::clear() {
  std::vector<int> ids;
  for (const Entry& entry : m_active)
    if (!entry.ended) ids.push_back(entry.id);
  for (const Entry& entry : m_pending) ids.push_back(entry.id);
  stopEach(std::move(ids));
}

bool CTweenRegistry::contains(int id) const {
  return find(m_active, id) || find(m_pending, id);
}

std::size_t CTweenRegistry::size() const {
  std::size_t count = m_pending.size();
  for (const Entry& entry : m_active) count += entry.ended ? 0 : 1;
  return count;
}

void CTweenRegistry::reportEnd(const Handler& handler) const {
  if (m_endReport) m_endReport(handler);
}

}  // namespace velmora
