// The script loop's throughput: a scenario that loops 1,000,000 times over "var" and
// "if" tags without a wait. Reports executed blocks per second (goal: at least 1 million).
#include <benchmark/benchmark.h>

#include "core/CConfiguration.h"
#include "engine/CVelmora.h"
#include "engine/EngineServices.h"
#include "file/Charset.h"

namespace velmora {
namespace {

const char* const kLoopScript =
    "[var name=i data=0]\n"
    "[loop estimate=$i<limit]\n"
    "[var name=i data=$i+1]\n"
    "[if estimate=$i%2==0]\n"
    "[var name=even data=$even+1]\n"
    "[/if]\n"
    "[/loop]\n"
    "[exit]\n";

void BM_ScriptLoop(benchmark::State& state) {
  setDefaultCharset(CharsetUtf8);
  CConfiguration configuration;
  configuration.setString("ini.Boot", "main.iet");
  std::uint64_t blocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CVelmora::Services services = makeEngineServices();
    services.configuration = &configuration;
    CScriptStore::ParsedScript script;
    services.parser(kLoopScript, CharsetUtf8, script);
    CVelmora engine(std::move(services));
    engine.scripts().insert("main.iet", std::move(script));
    engine.boot(false);
    engine.variables().setInt("limit", static_cast<int>(state.range(0)));
    const std::uint64_t before = engine.executedBlocks();
    state.ResumeTiming();
    // A frame ends after the engine's per-frame block budget, so the loop spans a few
    // frames; the frame boundaries cost next to nothing beside the blocks.
    for (std::uint32_t now = 1000; !engine.exitRequested() && now < 1000 + 16 * 1000; now += 16)
      engine.update(now);
    state.PauseTiming();
    blocks += engine.executedBlocks() - before;
    if (engine.variables().getInt("i") != state.range(0)) {
      state.SkipWithError("the loop did not finish");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["blocks_per_second"] =
      benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptLoop)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velmora
