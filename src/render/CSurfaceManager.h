// CSurfaceManager: binds image files to shared surfaces by name, loads them on demand
// or on its loader thread, and keeps released surfaces in a cache limited in bytes.
// Every public operation holds the recursive lock for its whole duration; the loader
// thread decodes outside the lock. A surface queued for loading is handed out only
// once it is bound.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "render/ISurface.h"

namespace velmora {

class IGraphicsRenderer;

class CSurfaceManager {
 public:
  // Loads an image file into a surface; true on failure (the image loaders).
  using LoadFunction = std::function<bool(ISurface& surface, const std::string& name)>;
  using SurfaceMap = std::map<std::string, std::shared_ptr<ISurface>>;

  // The loader thread is started here; surfaces are created through the renderer.
  CSurfaceManager(std::shared_ptr<IGraphicsRenderer> renderer, LoadFunction load, std::size_t cacheLimit);
  ~CSurfaceManager();
  CSurfaceManager(const CSurfaceManager&) = delete;
  CSurfaceManager& operator=(const CSurfaceManager&) = delete;

  std::shared_ptr<ISurface> bindSurface(const std::string& name) { return bindSurface(name, false); }
  // Bound surface for name, loading it when needed; with async the load is queued and
  // the result is empty until the loader thread has bound it.
  std::shared_ptr<ISurface> bindSurface(const std::string& name, bool async);
  // Removes a queued load, or else releases the surface bound under name.
  void cancel(const std::string& name);
  void unbindSurface(const std::shared_ptr<ISurface>& surface);
  void removeFromCache(const std::string& name);
  void removeFromCache(const std::shared_ptr<ISurface>& surface);
  void clearCache();
  void startLoaderThread();
  void stopLoaderThread();
  void clearSurfaceLoadQueue();
  bool isLoadingSurface(const std::string& name);
  bool isLoading();
  int getReferenceCount(const std::shared_ptr<ISurface>& surface);
  SurfaceMap getBoundSurfaces();
  SurfaceMap getCachedSurfaces();
  void trimCache();

  std::size_t getCacheLimit() const { return m_cacheLimit; }
  std::size_t getHeldBytes();
  // Names in the cache, oldest first.
  std::deque<std::string> getCacheOrder();

 private:
  struct TQueued {
    std::string name;
    std::shared_ptr<ISurface> surface;
  };

  std::shared_ptr<ISurface> loadNow(const std::string& name);
  void bind(const std::string& name, const std::shared_ptr<ISurface>& surface);
  void forget(const std::shared_ptr<ISurface>& surface);
  void loaderMain();

  std::recursive_mutex m_lock;
  std::condition_variable_any m_wake;
  bool m_stop = false;
  bool m_busy = false;  // the loader thread is decoding the first queue entry
  std::thread m_thread;
  std::shared_ptr<IGraphicsRenderer> m_renderer;
  LoadFunction m_load;
  std::size_t m_cacheLimit;
  std::size_t m_heldBytes = 0;
  SurfaceMap m_bound;
  std::map<const ISurface*, std::string> m_names;
  std::map<const ISurface*, int> m_counts;
  SurfaceMap m_cache;
  std::deque<std::string> m_cacheOrder;
  std::deque<TQueued> m_queue;
};

}  // namespace velmora
