// Saving and loading a large scene: 1,000 layers (each built by "lyc" and moved by
// "lyprop") and 10,000 game variables, through the save tags' own paths: the state
// gathered, compressed and written atomically (with the previous version kept), and
// read back, checked, applied and the layers rebuilt. Goals: save 20 ms, load 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "display/CStage.h"
#include "engine/CSaveData.h"
#include "engine/CVelmora.h"
#include "engine/EngineServices.h"
#include "render/CGdiRenderer.h"
#include "shell/CDynamicVariables.h"

namespace {

using namespace velmora;
namespace fs = std::filesystem;

// Owns a temporary save folder and an engine populated with 1,000 layers and 10,000 variables,
// built once and shared.
struct TScene {
  fs::path folder;
  std::unique_ptr<CVelmora> engine;

  TScene() {
    // The folder name carries the process id, so benchmark processes running at the same time get
    // separate folders.
    folder = fs::temp_directory_path() / ("velmora-bench-save-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The save path is set, with a trailing slash, before the engine is built. "slot1.dat" then
    // lands in this folder, where BM_SaveScene reads its size.
    CDynamicVariables::instance().setString("SaveDataPath", folder.string() + "/");
    CVelmora::Services services = makeEngineServices();
    services.headless = true;
    services.configuration = &CDynamicVariables::instance();
    CStage::TSettings settings;
    settings.width = 1280;
    settings.height = 720;
    // The stage's image loader makes a 4x4 RGB surface for any name, so no image files are needed.
    services.stage = std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(1280, 720),
                                              [](ISurface& surface, const std::string&) {
                                                return surface.createPixels(4, 4, ISurface::FORMAT_RGB, 0);
                                              });
    engine = std::make_unique<CVelmora>(std::move(services));
    engine->boot(false);
    for (int i = 0; i < 1000; ++i) {
      const std::string id = "layer" + std::to_string(i);
      CScriptBlock lyc("lyc");
      lyc.set("id", id);
      lyc.set("color", "336699");
      lyc.set("width", "16");
      lyc.set("height", "16");
      engine->executeTag(lyc, false);
      CScriptBlock lyprop("lyprop");
      lyprop.set("id", id);
      // Positions spread the layers out: layer 999 sits at left 999, top 499.
      lyprop.set("left", std::to_string(i % 1280));
      lyprop.set("top", std::to_string(i / 2));
      engine->executeTag(lyprop, false);
    }
    for (int i = 0; i < 10000; ++i)
      engine->variables().setString("f.v" + std::to_string(i), "value of variable " + std::to_string(i * 7));
  }
  ~TScene() {
    // The engine is destroyed before the folder is removed.
    engine.reset();
    fs::remove_all(folder);
  }
};

TScene& scene() {
  // A function-local static is built on first use only, so both benchmarks share one scene, and
  // the folder is removed at program exit.
  static TScene instance;
  return instance;
}

void BM_SaveScene(benchmark::State& state) {
  TScene& s = scene();
  for (auto _ : state) benchmark::DoNotOptimize(s.engine->saveData().save(false, false, "slot1.dat"));
  state.counters["layers"] = static_cast<double>(s.engine->layerRecords().all().size());
  state.counters["bytes"] = static_cast<double>(fs::file_size(s.folder / "slot1.dat"));
}
BENCHMARK(BM_SaveScene)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state) {
  TScene& s = scene();
  // A save is written first, so a run of BM_LoadScene on its own still has a file to read.
  s.engine->saveData().save(false, false, "slot1.dat");
  // Every iteration loads the same saved state back, so the scene stays the same from one
  // iteration to the next.
  for (auto _ : state) benchmark::DoNotOptimize(s.engine->saveData().load(false, "slot1.dat"));
  state.counters["layers"] = static_cast<double>(s.engine->layerRecords().all().size());
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

}  // namespace
