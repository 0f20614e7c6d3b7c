// The Lua bridge's costs: a tag called from Lua in a loop (goal: at least 500,000 calls a
// second) and a frame with an empty onEnterFrame handler against one without (goal: the
// handler costs under 5 microseconds a frame). The game is a small folder written under
// the build directory, so that its "lua" blocks run as a loaded script's do.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "core/CConfiguration.h"
#include "engine/CVelmora.h"
#include "engine/EngineServices.h"
#include "file/Charset.h"

namespace velmora {
namespace {

const char* const kScript =
    "[lua]\n"
    "function spin(e, p)\n"
    "  for i = 1, tonumber(p.count) do e:tag({'var', name = 'x', data = 'value'}) end\n"
    "end\n"
    "function frame(e) end\n"
    "function install(e) e:setEventHandler({onEnterFrame = 'frame'}) end\n"
    "[/lua]\n"
    "[calllua function=$entry count=$count]\n"
    "[wait time=2000000000]\n";

// An engine that has loaded the game; entry names the Lua function run first.
std::unique_ptr<CVelmora> startGame(CConfiguration& configuration) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(VELMORA_BINARY_DIR) / "bench_lua_game";
  fs::create_directories(folder);
  std::ofstream(folder / "main.iet") << kScript;
  fs::current_path(folder);
  setDefaultCharset(CharsetUtf8);
  configuration.setString("ini.Boot", "main.iet");
  configuration.setInt("ini.LuaCallTimeLimit", 0);
  CVelmora::Services services = makeEngineServices();
  services.configuration = &configuration;
  auto engine = std::make_unique<CVelmora>(std::move(services));
  engine->boot(false);
  return engine;
}

void BM_TagFromLua(benchmark::State& state) {
  CConfiguration configuration;
  std::unique_ptr<CVelmora> engine = startGame(configuration);
  const int count = static_cast<int>(state.range(0));
  std::uint64_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine->boot(false);
    engine->variables().setString("entry", "spin");
    engine->variables().setInt("count", count);
    const std::uint64_t before = engine->executedBlocks();
    state.ResumeTiming();
    engine->update(1000);
    state.PauseTiming();
    // The var tags run from Lua, besides the calllua and the wait.
    calls += engine->executedBlocks() - before - 2;
    if (engine->variables().getString("x") != "value") state.SkipWithError("the Lua loop did not run");
    state.ResumeTiming();
  }
  state.counters["calls_per_second"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TagFromLua)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A waiting game's frame, with (1) or without (0) an empty onEnterFrame handler.
void BM_WaitingFrame(benchmark::State& state) {
  CConfiguration configuration;
  std::unique_ptr<CVelmora> engine = startGame(configuration);
  engine->variables().setString("entry", state.range(0) != 0 ? "install" : "frame");
  engine->variables().setInt("count", 0);
  std::uint32_t now = 1000;
  engine->update(now);
  for (auto _ : state) {
    now += 16;
    engine->update(now);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaitingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
