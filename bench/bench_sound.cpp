// Sound decoding: the whole demo music loop decoded through CVorbis (CFile callbacks,
// the companion check, the read loop) against bare libvorbisfile on the same file. The
// goal is at most 1.1 times the bare time; BM_VorbisRatio reports the ratio itself.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "file/CFile.h"
#include "sound/CVorbis.h"

namespace {

const std::string kMusic = std::string(VELMORA_SOURCE_DIR) + "/bench/music_game/bgm.ogg";

long long decodeBare() {
  OggVorbis_File file;
  if (ov_fopen(kMusic.c_str(), &file) != 0) return -1;
  std::vector<char> buffer(65536);
  long long total = 0;
  int section = 0;
  long got;
  while ((got = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) > 0)
    total += got;
  ov_clear(&file);
  return total;
}

long long decodeThroughSource() {
  auto file = std::make_shared<velmora::CFile>();
  velmora::CVorbis vorbis;
  if (file->open(kMusic.c_str()) || vorbis.open(file)) return -1;
  std::vector<char> buffer(65536);
  long long total = 0;
  int got;
  while ((got = vorbis.read(buffer.data(), static_cast<int>(buffer.size()))) > 0) total += got;
  return total;
}

void BM_VorbisBare(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(decodeBare());
}
BENCHMARK(BM_VorbisBare)->Unit(benchmark::kMillisecond);

void BM_VorbisThroughCVorbis(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(decodeThroughSource());
}
BENCHMARK(BM_VorbisThroughCVorbis)->Unit(benchmark::kMillisecond);

double cpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Alternating runs on CPU time, so that both see the same machine load.
void BM_VorbisRatio(benchmark::State& state) {
  double bare = 0;
  double wrapped = 0;
  for (auto _ : state) {
    const double t0 = cpuSeconds();
    benchmark::DoNotOptimize(decodeBare());
    const double t1 = cpuSeconds();
    benchmark::DoNotOptimize(decodeThroughSource());
    const double t2 = cpuSeconds();
    bare += t1 - t0;
    wrapped += t2 - t1;
  }
  state.counters["ratio"] = bare > 0 ? wrapped / bare : 0;
}
BENCHMARK(BM_VorbisRatio)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
