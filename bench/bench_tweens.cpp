// Cost of one frame of the tween registry: a thousand running tweens of mixed curves,
// and a thousand short tweens that end and are replaced every frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/CTweenRegistry.h"
#include "display/Easing.h"
#include "display/TTween.h"

namespace {

using velmora::CTweenRegistry;
using velmora::TTween;

// The setter writes through a reference into target, so the values vector must not reallocate
// while tweens live. Each tween runs from 0 to 600 over duration. The easing cycles through every
// curve by index, and an empty completion callback is still set.
std::unique_ptr<TTween<float>> makeTween(float& target, int index, int duration) {
  auto tween = std::make_unique<TTween<float>>([&target](float v) { target = v; }, 0, 600, duration);
  tween->setEasing(index % velmora::EASING_COUNT).setOnComplete([] {});
  return tween;
}

void BM_AdvanceRunningTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<float> values(count);
  CTweenRegistry registry;
  for (int i = 0; i < count; ++i) {
    auto tween = makeTween(values[i], i, 1000);
    tween->setLoopCount(-1);
    registry.add(std::move(tween));
  }
  // Time advances 16 per update, so every update moves each tween by the same step.
  std::uint32_t now = 0;
  for (auto _ : state) {
    registry.update(now += 16);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AdvanceRunningTweens)->Arg(100)->Arg(1000);

void BM_ReplaceEndingTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<float> values(count);
  CTweenRegistry registry;
  std::uint32_t now = 0;
  for (auto _ : state) {
    // Each iteration adds count tweens of duration 0 and then runs two updates before the next
    // batch is added.
    for (int i = 0; i < count; ++i) registry.add(makeTween(values[i], i, 0));
    registry.update(now += 16);
    registry.update(now += 16);
  }
  // Items count the tweens added, count per iteration.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReplaceEndingTweens)->Arg(1000);

}  // namespace
