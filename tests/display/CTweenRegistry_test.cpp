// The tween registry: ids, removal of ended tweens, tweens started, stopped or finished
// by completion calls during a pass, the end report, and no allocation in a steady frame.
#include "display/CTweenRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "display/TTween.h"

// Counts allocations while a test asks for it.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace velmora {
namespace {

std::unique_ptr<TTween<float>> tweenOf(float& value, double from, double to, int duration,
                                       std::function<void()> onComplete = {}) {
  auto t = std::make_unique<TTween<float>>([&value](float v) { value = v; }, from, to, duration);
  t->setOnComplete(std::move(onComplete));
  return t;
}

TEST(CTweenRegistryTest, IdsGrowAndEndedTweensAreRemoved) {
  CTweenRegistry registry;
  float a = 0, b = 0;
  const int first = registry.add(tweenOf(a, 0, 10, 100));
  const int second = registry.add(tweenOf(b, 0, 10, 200));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(registry.add(nullptr), -1);
  registry.update(0);
  registry.update(100);
  EXPECT_EQ(a, 10);
  EXPECT_FALSE(registry.contains(first));
  EXPECT_TRUE(registry.contains(second));
  EXPECT_EQ(registry.size(), 1u);
  EXPECT_TRUE(registry.stop(first));  // ended ids find nothing
  EXPECT_TRUE(registry.finish(12345));
  EXPECT_EQ(registry.add(tweenOf(a, 0, 1, 1)), 3);  // never reused
}

TEST(CTweenRegistryTest, StopAndFinishByIdAndByList) {
  CTweenRegistry registry;
  float a = 0, b = 0, c = 0;
  int completions = 0;
  const int ia = registry.add(tweenOf(a, 0, 100, 100, [&] { ++completions; }));
  const int ib = registry.add(tweenOf(b, 0, 100, 100, [&] { ++completions; }));
  const int ic = registry.add(tweenOf(c, 0, 100, 100, [&] { ++completions; }));
  registry.update(0);
  registry.update(30);
  EXPECT_FALSE(registry.stop(ia));
  EXPECT_EQ(a, 30);
  registry.finishEach({ib, ic, ia});
  EXPECT_EQ(b, 100);
  EXPECT_EQ(c, 100);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(registry.size(), 0u);
}

TEST(CTweenRegistryTest, TweensStartedDuringAPassFirstRunInTheNext) {
  CTweenRegistry registry;
  float a = 0, b = -1;
  int chained = -1;
  registry.add(tweenOf(a, 0, 1, 10, [&] { chained = registry.add(tweenOf(b, 0, 100, 100)); }));
  registry.update(0);
  registry.update(10);
  EXPECT_TRUE(registry.contains(chained));
  EXPECT_EQ(b, -1);  // pending: not run in the pass that started it
  registry.update(20);
  EXPECT_EQ(b, 0);
  registry.update(70);
  EXPECT_EQ(b, 50);
}

TEST(CTweenRegistryTest, CompletionCallsMayStopAndFinishDuringAPass) {
  CTweenRegistry registry;
  float a = 0, b = 0, c = 0, bystander = 0;
  int finishedC = 0;
  int ia = -1, ib = -1, ic = -1;
  // a ends first and, like a layer deleted by its tween, stops b, finishes c and stops
  // itself; the bystander must go on untouched.
  ia = registry.add(tweenOf(a, 0, 1, 10, [&] {
    registry.stop(ib);
    registry.finish(ic);
    registry.stop(ia);
  }));
  ib = registry.add(tweenOf(b, 0, 100, 100));
  ic = registry.add(tweenOf(c, 0, 100, 100, [&] { ++finishedC; }));
  const int other = registry.add(tweenOf(bystander, 0, 100, 100));
  registry.update(0);
  registry.update(10);
  EXPECT_EQ(b, 0);  // stopped before its update in this pass
  EXPECT_EQ(c, 100);
  EXPECT_EQ(finishedC, 1);
  EXPECT_EQ(bystander, 10);
  EXPECT_FALSE(registry.contains(ia));
  EXPECT_FALSE(registry.contains(ib));
  EXPECT_FALSE(registry.contains(ic));
  EXPECT_TRUE(registry.contains(other));
  registry.update(50);
  EXPECT_EQ(bystander, 50);
}

TEST(CTweenRegistryTest, DestroyingAnEndedTweenMayStopAnother) {
  CTweenRegistry registry;
  float a = 0, b = 0, bystander = 0;
  int ib = -1;
  // The guard lives in a's setter, like a layer owned by its tween, and stops b when
  // the registry destroys a after the pass.
  struct StopsOnDestruction {
    CTweenRegistry* registry;
    int* id;
    ~StopsOnDestruction() { registry->stop(*id); }
  };
  auto guard = std::make_shared<StopsOnDestruction>(StopsOnDestruction{&registry, &ib});
  ib = registry.add(tweenOf(b, 0, 100, 100));
  registry.add(std::make_unique<TTween<float>>([&a, guard](float v) { a = v; }, 0, 1, 10));
  guard.reset();
  const int other = registry.add(tweenOf(bystander, 0, 100, 100));
  registry.update(0);
  registry.update(10);
  EXPECT_FALSE(registry.contains(ib));
  EXPECT_EQ(b, 10);
  registry.update(50);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(bystander, 50);
  EXPECT_TRUE(registry.contains(other));
}

TEST(CTweenRegistryTest, EndReportCarriesTheHandler) {
  CTweenRegistry registry;
  std::vector<CTweenRegistry::Handler> reported;
  registry.reportEnd({{"label", "*x"}});  // no report set: nothing happens
  registry.setEndReport([&](const CTweenRegistry::Handler& handler) { reported.push_back(handler); });
  registry.reportEnd({{"file", "a.iet"}, {"label", "*done"}});
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].at("label"), "*done");
}

TEST(CTweenRegistryTest, ProcessWideInstanceIsOne) {
  EXPECT_EQ(&CTweenRegistry::instance(), &CTweenRegistry::instance());
}

TEST(CTweenRegistryTest, SteadyFramesOfAThousandTweensAllocateNothing) {
  CTweenRegistry registry;
  std::vector<float> values(1000);
  for (int i = 0; i < 1000; ++i) registry.add(tweenOf(values[i], 0, 100, 10000 + i, [] {}));
  registry.update(0);
  g_allocations = 0;
  g_counting = true;
  for (std::uint32_t now = 16; now < 16 * 60; now += 16) registry.update(now);
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  EXPECT_GT(values[999], 0);
  EXPECT_EQ(registry.size(), 1000u);
}

}  // namespace
}  // namespace velmora
