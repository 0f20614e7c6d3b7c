// Cost of opening loose files through the file-system boundary (exact names, names in
// another case, and absent names as an archived entry meets them first), and of
// writing a save-sized image through CBinaryStream.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/CBinaryStream.h"
#include "file/CFile.h"
#include "file/Charset.h"

namespace {

namespace fs = std::filesystem;

// A game-like tree of 20 folders with 50 files each, made once under the working folder.
const std::string& gameTree() {
  static const std::string root = [] {
    const fs::path path = fs::current_path() / "bench_file_lookup_tree";
    fs::remove_all(path);
    for (int folder = 0; folder < 20; ++folder)
      for (int file = 0; file < 50; ++file) {
        const fs::path dir = path / ("Folder" + std::to_string(folder));
        fs::create_directories(dir);
        std::ofstream(dir / ("Image" + std::to_string(file) + ".PNG")) << "x";
      }
    std::string name = path.string();
    for (char& c : name)
      if (c == '/') c = '\\';
    return name;
  }();
  return root;
}

void openEach(benchmark::State& state, const char* folder, const char* file) {
  const std::string root = gameTree();
  int index = 0;
  for (auto _ : state) {
    const std::string name =
        root + "\\" + folder + std::to_string(index % 20) + "\\" + file + std::to_string(index % 50) + ".PNG";
    velmora::CFile handle;
    benchmark::DoNotOptimize(handle.open(name.c_str()));
    ++index;
  }
}

void BM_OpenExactName(benchmark::State& state) {
  openEach(state, "Folder", "Image");
}
void BM_OpenNameInOtherCase(benchmark::State& state) {
  openEach(state, "folder", "image");
}
void BM_OpenAbsentName(benchmark::State& state) {
  openEach(state, "folder", "missing");
}

void BM_BinaryStreamWrite(benchmark::State& state) {
  const char record[16] = {};
  for (auto _ : state) {
    velmora::CBinaryStream stream;
    for (int i = 0; i < 65536; ++i) stream.write(record, sizeof record);
    benchmark::DoNotOptimize(stream.toMemory());
  }
  state.SetBytesProcessed(state.iterations() * 65536 * 16);
}

BENCHMARK(BM_OpenExactName);
BENCHMARK(BM_OpenNameInOtherCase);
BENCHMARK(BM_OpenAbsentName);
BENCHMARK(BM_BinaryStreamWrite);

}  // namespace
