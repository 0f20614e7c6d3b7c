// Video speed: a 1280x720 Ogg Theora video (ffmpeg's moving test pattern, made once
// under the build folder) decoded on its worker thread and converted and drawn by the
// software renderer, one video frame per iteration. ms_per_frame is the wall time of a
// frame; main_cpu_ms_per_frame is the main thread's own CPU time (the conversion and the
// draw), which is what the frame budget pays while the worker decodes the next frame.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "file/CFile.h"
#include "render/CGdiRenderer.h"
#include "render/CSurface.h"
#include "video/CTheora.h"
#include "video/CVideoImage.h"

namespace velmora {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

std::string benchVideo() {
  const std::string folder = std::string(VELMORA_BINARY_DIR) + "/bench-data";
  const std::string path = folder + "/video720.ogv";
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(folder);
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=4 -c:v libtheora -q:v 7 -g 30 -f ogg '" + path +
      ".part' && mv '" + path + ".part' '" + path + "'";
  return std::system(command.c_str()) == 0 ? path : std::string();
}

double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

void BM_Theora720DecodeAndDraw(benchmark::State& state) {
  const std::string path = benchVideo();
  if (path.empty()) {
    state.SkipWithError("ffmpeg could not make the test video");
    return;
  }
  auto renderer = CGdiRenderer::create();
  renderer->initialize(std::make_shared<CHeadlessWindow>(kWidth, kHeight));
  auto surface = renderer->createSurface();
  auto file = std::make_shared<CFile>();
  file->open(path.c_str());
  std::uint32_t now = 1000;
  auto video = std::make_shared<CTheora>([&now] { return now; });
  if (video->open(surface, file, true)) {
    state.SkipWithError(video->error().c_str());
    return;
  }
  CVideoImage layer(renderer, video, surface);
  const double duration = video->frameDuration();
  double clock = now;
  const double cpuBefore = threadCpuMilliseconds();
  for (auto _ : state) {
    clock += duration;
    now = static_cast<std::uint32_t>(clock) + 1;
    video->update();
    layer.drawTree(CMatrix2D(), 1.0f);
    layer.clearConsumedDirty();
    benchmark::DoNotOptimize(renderer->data());
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["main_cpu_ms_per_frame"] = (threadCpuMilliseconds() - cpuBefore) / frames;
  state.counters["ms_per_frame"] =
      benchmark::Counter(frames / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Theora720DecodeAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace velmora
