// Cost of one pixel edit over a full-HD surface: the float "sepia", the integer "add",
// and a full-HD "blend" of an image with alpha through the software blitters.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "render/CGdiRenderer.h"
#include "render/CSurface.h"
#include "render/CSurfaceManager.h"
#include "render/PixelOperations.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Loader handed to the surface manager. It ignores the file name, so BM_Blend's "file" value only
// has to reach it. A true result from createPixels is returned at once and the fill is skipped.
// Otherwise the surface is filled with one colour whose top byte is 0x80, and false is returned.
bool loadOverlay(velmora::ISurface& surface, const std::string&) {
  if (surface.createPixels(kWidth, kHeight, velmora::ISurface::FORMAT_ARGB, 0)) return true;
  surface.fill(0x80336699u);
  return false;
}

void runMode(benchmark::State& state, const velmora::TagParameters& parameters) {
  // The size argument is 64 << 20 = 67,108,864 bytes. That is about eight times one 1920x1080
  // four-byte surface of 8,294,400 bytes.
  velmora::CSurfaceManager manager(velmora::CGdiRenderer::create(), loadOverlay, std::size_t(64) << 20);
  velmora::CSurface surface;
  surface.createPixels(kWidth, kHeight, velmora::ISurface::FORMAT_ARGB, 0);
  // The surface is edited in place, so every iteration after the first starts from the previous
  // result.
  surface.fill(0xC0A08060u);
  for (auto _ : state) {
    const std::string error = velmora::applyPixelOperation(surface, parameters, manager);
    benchmark::DoNotOptimize(surface.data());
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  // Items are pixels. For example, 10 iterations report 10 * 1920 * 1080 = 20,736,000.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Sepia(benchmark::State& state) {
  runMode(state, {{"mode", "sepia"}});
}
BENCHMARK(BM_Sepia)->Unit(benchmark::kMillisecond);

void BM_Add(benchmark::State& state) {
  runMode(state, {{"mode", "add"}, {"color", "01010101"}});
}
BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond);

void BM_Blend(benchmark::State& state) {
  runMode(state, {{"mode", "blend"}, {"file", "overlay"}});
}
BENCHMARK(BM_Blend)->Unit(benchmark::kMillisecond);

}  // namespace
