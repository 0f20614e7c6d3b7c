// CSurfaceManager: binding, the size-limited cache and the loader thread.
#include "render/CSurfaceManager.h"

#include <algorithm>

#include "render/CSurface.h"
#include "render/IGraphicsRenderer.h"

namespace velmora {

using Lock = std::unique_lock<std::recursive_mutex>;

// Every public operation takes this lock; the loader thread holds it too, except while it decodes.
CSurfaceManager::CSurfaceManager(std::shared_ptr<IGraphicsRenderer> renderer, LoadFunction load,
                                 std::size_t cacheLimit)
    : m_renderer(std::move(renderer)), m_load(std::move(load)), m_cacheLimit(cacheLimit) {
  // The thread starts only after every member is initialised, because loaderMain reads the lock
  // and the queue at once.
  startLoaderThread();
}

// The loader thread is stopped and joined before the maps and the lock it uses are destroyed.
CSurfaceManager::~CSurfaceManager() {
  stopLoaderThread();
}

std::shared_ptr<ISurface> CSurfaceManager::bindSurface(const std::string& name, bool async) {
  Lock lock(m_lock);
  // Each pass looks in the bound map, then the cache, then the load queue. The loop repeats only
  // after waiting for the loader thread, which may meanwhile have bound the name or dropped it
  // after a failed decode.
  while (true) {
    if (auto it = m_bound.find(name); it != m_bound.end()) {
      ++m_counts[it->second.get()];
      return it->second;
    }
    // A cache hit moves the surface back to the bound map with one reference. Its bytes were never
    // subtracted, so m_heldBytes stays as it is.
    if (auto it = m_cache.find(name); it != m_cache.end()) {
      const std::shared_ptr<ISurface> surface = it->second;
      m_cache.erase(it);
      m_cacheOrder.erase(std::find(m_cacheOrder.begin(), m_cacheOrder.end(), name));
      m_bound[name] = surface;
      m_names[surface.get()] = name;
      m_counts[surface.get()] = 1;
      return surface;
    }
    // Cached surfaces over the byte limit are dropped, oldest first, before another file may be
    // loaded.
    trimCache();
    auto queued =
        std::find_if(m_queue.begin(), m_queue.end(), [&](const TQueued& q) { return q.name == name; });
    if (queued == m_queue.end()) break;
    if (async) return nullptr;
    // Holding the lock keeps the loader from starting on an entry. So an entry it is not decoding
    // can be taken out of the queue and decoded here instead.
    if (queued != m_queue.begin() || !m_busy) {
      m_queue.erase(queued);
      return loadNow(name);
    }
    // The loader thread is decoding this very name: wait for it and look again. The
    // wait releases the lock, which public operations hold exactly once.
    m_wake.wait(lock);
  }
  // Decodes while holding the lock, so the loader thread and every other operation wait for it.
  if (!async) return loadNow(name);
  // The empty surface waits in the queue. A later bindSurface finds it in the bound map once the
  // loader has filled and bound it.
  std::shared_ptr<ISurface> surface = m_renderer ? m_renderer->createSurface() : std::make_shared<CSurface>();
  if (!surface) return nullptr;
  m_queue.push_back({name, surface});
  m_wake.notify_all();
  return nullptr;
}

// Returns nullptr and records nothing when no surface can be made, no loader is set or the loader
// reports failure.
std::shared_ptr<ISurface> CSurfaceManager::loadNow(const std::string& name) {
  std::shared_ptr<ISurface> surface = m_renderer ? m_renderer->createSurface() : std::make_shared<CSurface>();
  if (!surface || !m_load || m_load(*surface, name)) return nullptr;
  bind(name, surface);
  return surface;
}

// m_heldBytes counts bound and cached surfaces at the byte size they report here.
void CSurfaceManager::bind(const std::string& name, const std::shared_ptr<ISurface>& surface) {
  m_bound[name] = surface;
  m_names[surface.get()] = name;
  m_counts[surface.get()] = 1;
  m_heldBytes += surface->getByteSize();
}

// The min keeps the counter from wrapping when a surface reports more bytes than are still
// counted.
void CSurfaceManager::forget(const std::shared_ptr<ISurface>& surface) {
  m_heldBytes -= std::min(m_heldBytes, surface->getByteSize());
  m_names.erase(surface.get());
  m_counts.erase(surface.get());
}

// Surfaces the manager does not know, or whose name is no longer bound, are ignored.
void CSurfaceManager::unbindSurface(const std::shared_ptr<ISurface>& surface) {
  Lock lock(m_lock);
  if (!surface) return;
  auto count = m_counts.find(surface.get());
  auto name = m_names.find(surface.get());
  if (count == m_counts.end() || name == m_names.end() || m_bound.count(name->second) == 0) return;
  if (--count->second > 0) return;
  const std::string key = name->second;
  m_bound.erase(key);
  // Example: with a limit of 100 and 120 bytes held, the released surface is dropped instead of
  // cached. Other cached surfaces stay until the next trim.
  if (m_heldBytes > m_cacheLimit) {
    forget(surface);
    return;
  }
  // A cached surface has no count, so getReferenceCount reports 0 for it; its entry in m_names
  // stays.
  m_counts.erase(surface.get());
  m_cache[key] = surface;
  m_cacheOrder.push_back(key);
}

// An entry being decoded counts as queued: it is removed, and the loader thread discards its
// result.
void CSurfaceManager::cancel(const std::string& name) {
  Lock lock(m_lock);
  auto queued =
      std::find_if(m_queue.begin(), m_queue.end(), [&](const TQueued& q) { return q.name == name; });
  if (queued != m_queue.end()) {
    m_queue.erase(queued);
    return;
  }
  if (auto it = m_bound.find(name); it != m_bound.end()) {
    // This is a copy, because unbindSurface erases the map entry that it->second refers to.
    const std::shared_ptr<ISurface> surface = it->second;
    unbindSurface(surface);
  }
}

void CSurfaceManager::removeFromCache(const std::string& name) {
  Lock lock(m_lock);
  auto it = m_cache.find(name);
  if (it == m_cache.end()) return;
  forget(it->second);
  m_cache.erase(it);
  m_cacheOrder.erase(std::find(m_cacheOrder.begin(), m_cacheOrder.end(), name));
}

// The name is copied before the nested call erases the entry that holds it. The loop ends at once
// because that erase invalidates its iterator.
void CSurfaceManager::removeFromCache(const std::shared_ptr<ISurface>& surface) {
  Lock lock(m_lock);
  for (const auto& entry : m_cache) {
    if (entry.second == surface) {
      const std::string name = entry.first;
      removeFromCache(name);
      return;
    }
  }
}

void CSurfaceManager::clearCache() {
  Lock lock(m_lock);
  for (const auto& entry : m_cache) forget(entry.second);
  m_cache.clear();
  m_cacheOrder.clear();
}

// Bound surfaces count towards m_heldBytes but cannot be evicted, so the loop can stop above the
// limit. Example: limit 100, 80 bytes bound, cached A then B of 30 each; held is 140, A goes
// (110), then B goes (80).
void CSurfaceManager::trimCache() {
  Lock lock(m_lock);
  while (m_heldBytes > m_cacheLimit && !m_cacheOrder.empty()) {
    const std::string oldest = m_cacheOrder.front();
    m_cacheOrder.pop_front();
    auto it = m_cache.find(oldest);
    if (it == m_cache.end()) continue;
    forget(it->second);
    m_cache.erase(it);
  }
}

// A running thread is kept. m_stop is reset so that a stopped manager can start again.
void CSurfaceManager::startLoaderThread() {
  Lock lock(m_lock);
  if (m_thread.joinable()) return;
  m_stop = false;
  m_thread = std::thread([this] { loaderMain(); });
}

// The thread is moved out under the lock but joined outside it, since the loader needs the lock to
// see m_stop. A decode already in progress finishes and is bound before the thread ends.
void CSurfaceManager::stopLoaderThread() {
  std::thread thread;
  {
    Lock lock(m_lock);
    m_stop = true;
    m_wake.notify_all();
    thread = std::move(m_thread);
  }
  if (thread.joinable()) thread.join();
}

void CSurfaceManager::loaderMain() {
  Lock lock(m_lock);
  while (!m_stop) {
    if (m_queue.empty()) {
      // After any wake the loop checks m_stop and the queue again.
      m_wake.wait(lock);
      continue;
    }
    // The entry is copied but left at the front while it decodes. This way isLoadingSurface still
    // reports it, and a synchronous bindSurface waits instead of loading it a second time.
    const TQueued entry = m_queue.front();
    m_busy = true;
    lock.unlock();
    const bool failed = !m_load || m_load(*entry.surface, entry.name);
    lock.lock();
    m_busy = false;
    // The result is kept only if the same entry is still at the front, since cancel or
    // clearSurfaceLoadQueue may have removed it during the decode. A name bound meanwhile keeps
    // its surface.
    if (!m_queue.empty() && m_queue.front().name == entry.name && m_queue.front().surface == entry.surface) {
      m_queue.pop_front();
      if (!failed && m_bound.count(entry.name) == 0) bind(entry.name, entry.surface);
    }
    // Wakes the bindSurface waiters whether or not the decode succeeded.
    m_wake.notify_all();
  }
}

void CSurfaceManager::clearSurfaceLoadQueue() {
  Lock lock(m_lock);
  // An entry being decoded is dropped too: the loader thread discards its result.
  m_queue.clear();
}

bool CSurfaceManager::isLoadingSurface(const std::string& name) {
  Lock lock(m_lock);
  return std::any_of(m_queue.begin(), m_queue.end(), [&](const TQueued& q) { return q.name == name; });
}

bool CSurfaceManager::isLoading() {
  Lock lock(m_lock);
  return !m_queue.empty();
}

// Returns 0 for cached, forgotten or unknown surfaces.
int CSurfaceManager::getReferenceCount(const std::shared_ptr<ISurface>& surface) {
  Lock lock(m_lock);
  auto it = m_counts.find(surface.get());
  return it == m_counts.end() ? 0 : it->second;
}

// Returns copies, so callers can iterate without the lock.
CSurfaceManager::SurfaceMap CSurfaceManager::getBoundSurfaces() {
  Lock lock(m_lock);
  return m_bound;
}

CSurfaceManager::SurfaceMap CSurfaceManager::getCachedSurfaces() {
  Lock lock(m_lock);
  return m_cache;
}

std::size_t CSurfaceManager::getHeldBytes() {
  Lock lock(m_lock);
  return m_heldBytes;
}

std::deque<std::string> CSurfaceManager::getCacheOrder() {
  Lock lock(m_lock);
  return m_cacheOrder;
}

}  // namespace velmora
