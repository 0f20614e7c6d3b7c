// The surface manager: sharing by name, the byte-limited cache and its eviction order,
// asynchronous loads, cancel, and binds racing the loader thread.
#include "render/CSurfaceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "render/CGdiRenderer.h"

namespace velmora {
namespace {

// A fake image loader: "WxH" names give surfaces of that size (4 bytes a pixel), "bad"
// fails; it counts loads, and names ending in "!" wait at a gate while it is closed, so
// a test can hold the loader thread in the middle of a decode.
class CFakeLoader {
 public:
  bool load(ISurface& surface, const std::string& name) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      ++m_loads;
      m_threads.push_back(std::this_thread::get_id());
      m_entered.notify_all();
      if (!name.empty() && name.back() == '!') m_gate.wait(lock, [this] { return m_open; });
    }
    if (name == "bad") return true;
    int w = 0, h = 0;
    if (std::sscanf(name.c_str(), "%dx%d", &w, &h) != 2) w = h = 1;
    return surface.createPixels(w, h, ISurface::FORMAT_ARGB, 0);
  }
  void close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
  }
  void open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_gate.notify_all();
  }
  // Waits until the loader has been entered n times in total.
  void waitForLoads(int n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_entered.wait(lock, [&] { return m_loads >= n; });
  }
  int loads() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loads;
  }
  std::thread::id lastThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads.back();
  }
  CSurfaceManager::LoadFunction function() {
    return [this](ISurface& s, const std::string& n) { return load(s, n); };
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_gate, m_entered;
  bool m_open = true;
  int m_loads = 0;
  std::vector<std::thread::id> m_threads;
};

template <typename Predicate>
bool eventually(Predicate p) {
  for (int i = 0; i < 2000; ++i) {
    if (p()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(CSurfaceManager, BindingSharesByNameAndCountsReferences) {
  CFakeLoader loader;
  CSurfaceManager manager(CGdiRenderer::create(), loader.function(), 1000);
  auto a = manager.bindSurface("10x10");
  auto b = manager.bindSurface("10x10");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(loader.loads(), 1);
  EXPECT_EQ(manager.getReferenceCount(a), 2);
  EXPECT_EQ(manager.getHeldBytes(), 400u);
  manager.unbindSurface(a);
  EXPECT_TRUE(manager.getCachedSurfaces().empty());  // still bound once
  manager.unbindSurface(b);
  EXPECT_EQ(manager.getCachedSurfaces().count("10x10"), 1u);
  EXPECT_EQ(manager.bindSurface("10x10"), a);  // from the cache, no new load
  EXPECT_EQ(loader.loads(), 1);
  EXPECT_EQ(manager.getHeldBytes(), 400u);

  EXPECT_EQ(manager.bindSurface("bad"), nullptr);
  EXPECT_EQ(manager.getBoundSurfaces().count("bad"), 0u);
  manager.unbindSurface(nullptr);
  manager.unbindSurface(std::make_shared<CSurface>());  // unknown surfaces are ignored
}

TEST(CSurfaceManager, ZeroLimitFreesAtOnce) {
  CFakeLoader loader;
  CSurfaceManager manager(CGdiRenderer::create(), loader.function(), 0);
  auto a = manager.bindSurface("2x2");
  manager.unbindSurface(a);
  EXPECT_TRUE(manager.getCachedSurfaces().empty());
  EXPECT_EQ(manager.getHeldBytes(), 0u);
  EXPECT_NE(manager.bindSurface("2x2"), a);
  EXPECT_EQ(loader.loads(), 2);
}

TEST(CSurfaceManager, CacheEvictsOldestFirstByBytes) {
  CFakeLoader loader;
  CSurfaceManager manager(CGdiRenderer::create(), loader.function(), 300);  // bytes
  auto a = manager.bindSurface("5x5");                                      // 100 bytes
  auto b = manager.bindSurface("5x10");                                     // 200
  auto c = manager.bindSurface("10x5");                                     // 200: 500 held
  manager.unbindSurface(a);                                                 // 500 > 300: freed at once
  EXPECT_EQ(manager.getHeldBytes(), 400u);
  EXPECT_TRUE(manager.getCachedSurfaces().empty());
  manager.unbindSurface(b);  // 400 > 300: freed
  EXPECT_EQ(manager.getHeldBytes(), 200u);
  manager.unbindSurface(c);  // 200 <= 300: cached
  EXPECT_EQ(manager.getCacheOrder(), std::deque<std::string>{"10x5"});
  auto d = manager.bindSurface("1x1");  // 204
  manager.unbindSurface(d);
  EXPECT_EQ(manager.getCacheOrder(), (std::deque<std::string>{"10x5", "1x1"}));
  // The next bind trims the cache: the oldest goes until the total fits.
  auto e = manager.bindSurface("5x5");  // trims nothing (204 <= 300), then holds 304
  EXPECT_EQ(manager.getHeldBytes(), 304u);
  manager.bindSurface("2x2");  // trims "10x5" first: 104, then +16
  EXPECT_EQ(manager.getCacheOrder(), std::deque<std::string>{"1x1"});
  EXPECT_EQ(manager.getHeldBytes(), 120u);
  manager.removeFromCache("1x1");
  EXPECT_EQ(manager.getHeldBytes(), 116u);
  EXPECT_TRUE(manager.getCacheOrder().empty());
  (void)e;
}

TEST(CSurfaceManager, AsyncBindIsHandedOutOnlyOnceBound) {
  CFakeLoader loader;
  CSurfaceManager manager(CGdiRenderer::create(), loader.function(), 0);
  EXPECT_EQ(manager.bindSurface("3x3", true), nullptr);
  ASSERT_TRUE(eventually([&] { return manager.getBoundSurfaces().count("3x3") == 1; }));
  EXPECT_FALSE(manager.isLoading());
  EXPECT_NE(loader.lastThread(), std::this_thread::get_id());
  auto s = manager.bindSurface("3x3", true);  // now bound: returned at once
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getWidth(), 3);
  EXPECT_EQ(manager.getReferenceCount(s), 2);
}

TEST(CSurfaceManager, SyncBindOfAQueuedNameLoadsItOnTheCallingThread) {
  CFakeLoader loader;
  CSurfaceManager manager(CGdiRenderer::create(), loader.function(), 0);
  loader.close();
  manager.bindSurface("1x1!", true);  // the loader thread takes it and waits at the gate
  loader.waitForLoads(1);
  manager.bindSurface("4x4", true);  // queued behind it, not started
  EXPECT_TRUE(manager.isLoadingSurface("4x4"));
  auto s = manager.bindSurface("4x4");
  loader.open();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(manager.isLoadingSurface("4x4"));
  EXPECT_EQ(manager.getReferenceCount(s), 1);
  EXPECT_TRUE(eventually([&] { return !manager.isLoading(); }));
  EXPECT_EQ(manager.getBoundSurfaces().at("4x4"), s);
}

TEST(CSurfaceManager, SyncBindWaitsForTheNameBeingDecoded) {
  CFakeLoader loader;
  CSurfaceManager manager(CGdiRenderer::create(), loader.function(), 0);
  loader.close();
  manager.bindSurface("6x6!", true);
  loader.waitForLoads(1);
  std::shared_ptr<ISurface> result;
  std::thread binder([&] { result = manager.bindSurface("6x6!"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  loader.open();
  binder.join();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(loader.loads(), 1);  // decoded once, by the loader thread
  EXPECT_EQ(manager.getReferenceCount(result), 2);
}

TEST(CSurfaceManager, CancelDropsAQueuedLoadOrReleasesABinding) {
  CFakeLoader loader;
  CSurfaceManager manager(CGdiRenderer::create(), loader.function(), 1000);
  loader.close();
  manager.bindSurface("1x1!", true);
  loader.waitForLoads(1);
  manager.bindSurface("2x2", true);
  manager.cancel("2x2");
  EXPECT_FALSE(manager.isLoadingSurface("2x2"));
  loader.open();
  ASSERT_TRUE(eventually([&] { return !manager.isLoading(); }));
  EXPECT_EQ(manager.getBoundSurfaces().count("2x2"), 0u);
  manager.cancel("1x1!");  // bound once by the loader thread: released into the cache
  EXPECT_EQ(manager.getBoundSurfaces().count("1x1!"), 0u);
  EXPECT_EQ(manager.getCachedSurfaces().count("1x1!"), 1u);
}

TEST(CSurfaceManager, BindsFromTheMainThreadRaceTheLoaderThread) {
  CFakeLoader loader;
  CSurfaceManager manager(CGdiRenderer::create(), loader.function(), 4000);
  std::vector<std::shared_ptr<ISurface>> held;
  for (int round = 0; round < 300; ++round) {
    const std::string name = std::to_string(1 + round % 13) + "x" + std::to_string(1 + round % 7);
    if (round % 3 == 0) manager.bindSurface(name, true);
    if (round % 5 == 0) manager.cancel(name);
    if (auto s = manager.bindSurface(name, round % 2 == 0)) held.push_back(s);
    if (held.size() > 8) {
      manager.unbindSurface(held.front());
      held.erase(held.begin());
    }
    if (round % 50 == 0) manager.clearSurfaceLoadQueue();
  }
  for (const auto& s : held) manager.unbindSurface(s);
  ASSERT_TRUE(eventually([&] { return !manager.isLoading(); }));
  // Everything bound was released (possibly more than once by cancel): the held bytes
  // are exactly the cached surfaces.
  std::size_t cached = 0;
  for (const auto& entry : manager.getCachedSurfaces()) cached += entry.second->getByteSize();
  for (const auto& entry : manager.getBoundSurfaces()) cached += entry.second->getByteSize();
  EXPECT_EQ(manager.getHeldBytes(), cached);
  // Trimming brings the total under the limit unless only bound surfaces remain (loads
  // finished by the thread stay bound until someone binds and releases them).
  manager.trimCache();
  EXPECT_TRUE(manager.getHeldBytes() <= 4000u || manager.getCachedSurfaces().empty());
}

}  // namespace
}  // namespace velmora
