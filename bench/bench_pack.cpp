// Reading every entry of a ~200 MB archive of a few thousand files, plain and
// scrambled, against reading the same files loose; and the unscrambling rate alone.
// The data is generated under the build folder and removed when the program ends.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file/CPackIndex.h"
#include "file/CPackWriter.h"
#include "file/CVelmoraPackFile.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// 3,000 entries spread round-robin over 30 folders, so each folder holds 100.
constexpr int kFiles = 3000;
constexpr int kFolders = 30;

std::string entryName(int i) {
  char name[32];
  // Archive names use backslash separators. For example, i = 42 gives d12\f0042.bin because 42 %
  // 30 = 12.
  std::snprintf(name, sizeof name, "d%02d\\f%04d.bin", i % kFolders, i);
  return name;
}

std::size_t entrySize(int i) {
  // Sizes range from 20,000 to 119,999 bytes. For example, i = 1 gives 20,000 + 7,919 = 27,919,
  // and 3,000 entries total roughly 200 MB.
  return 20000 + static_cast<std::size_t>((i * 7919) % 100000);
}

// Generates the loose folder and both archives once; deletes them at exit.
class PackData {
 public:
  static PackData& get() {
    static PackData data;
    return data;
  }
  // The error_code overloads keep failures during exit from throwing. The working folder is
  // restored before the tree is removed.
  ~PackData() {
    std::error_code error;
    fs::current_path(m_previous, error);
    fs::remove_all(m_root, error);
  }
  const fs::path& root() const { return m_root; }
  std::size_t totalBytes() const { return m_total; }
  std::size_t largest() const { return m_largest; }

 private:
  PackData() : m_previous(fs::current_path()), m_root(fs::path(VELMORA_BINARY_DIR) / "bench_pack_data") {
    fs::remove_all(m_root);
    CPackWriter writer;
    std::string bytes;
    for (int i = 0; i < kFiles; ++i) {
      const std::size_t size = entrySize(i);
      bytes.resize(size);
      for (std::size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<char>((k * 31 + static_cast<std::size_t>(i)) >> 3);
      std::string path = "loose/" + entryName(i);
      // The loose copy uses forward slashes on disk, while the archive entry keeps the backslash
      // name.
      for (char& c : path)
        if (c == '\\') c = '/';
      const fs::path full = m_root / path;
      fs::create_directories(full.parent_path());
      std::ofstream(full, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
      writer.addFile(entryName(i), full.string(), size);
      m_total += size;
      m_largest = std::max(m_largest, size);
    }
    // One CPackWriter holding all the entries writes both archives. They differ only in file name
    // and in the version passed to write.
    for (const auto& [file, version] : {std::pair<const char*, int>{"plain.pfs", 6}, {"scrambled.pfs", 9}}) {
      std::FILE* out = std::fopen((m_root / file).string().c_str(), "wb");
      writer.write(out, version);
      std::fclose(out);
    }
    // Later lookups use relative names such as loose\d00\f0000.bin and plain.pfs, so the data
    // folder stays the working folder until the destructor switches back.
    fs::current_path(m_root);
  }

  fs::path m_previous;
  fs::path m_root;
  std::size_t m_total = 0;
  std::size_t m_largest = 0;
};

// Opens and reads every file once per iteration, as the engine's loaders do.
void readAll(benchmark::State& state, const std::string& prefix, const std::string& rootArchive) {
  PackData& data = PackData::get();
  // Selecting the root archive and clearing the pack cache makes each benchmark resolve names
  // against its own archive. PackData writes no file named none.pfs.
  CPackFile::setRootArchiveName(rootArchive);
  CPackFile::clearCache();
  // Sized to the largest entry, so one read call can return a whole file and the byte total can be
  // checked against totalBytes.
  std::vector<char> buffer(data.largest());
  CVelmoraPackFile file;
  for (auto _ : state) {
    std::size_t read = 0;
    for (int i = 0; i < kFiles; ++i) {
      // A true return from open means the entry could not be opened.
      if (file.open((prefix + entryName(i)).c_str())) {
        state.SkipWithError("missing file");
        return;
      }
      read += static_cast<std::size_t>(file.read(buffer.data(), static_cast<unsigned>(buffer.size())));
      file.close();
    }
    benchmark::DoNotOptimize(buffer.data());
    if (read != data.totalBytes()) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.totalBytes()));
  state.counters["files"] = kFiles;
}

void BM_ReadLooseFiles(benchmark::State& state) {
  readAll(state, "loose\\", "none.pfs");
}
void BM_ReadPlainArchive(benchmark::State& state) {
  readAll(state, "", "plain.pfs");
}
void BM_ReadScrambledArchive(benchmark::State& state) {
  readAll(state, "", "scrambled.pfs");
}

void BM_Unscramble(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)), 0x5A);
  CPackIndex::Key key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 37 + 1);
  // The position argument grows by one each iteration, so consecutive calls never repeat the same
  // arguments. The buffer is rewritten in place each time.
  std::uint64_t position = 3;
  for (auto _ : state) {
    CPackIndex::scramble(buffer.data(), buffer.size(), key, position++);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

BENCHMARK(BM_ReadLooseFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScrambledArchive)->Unit(benchmark::kMillisecond);
// Runs with 64 KiB and 16 MiB buffers.
BENCHMARK(BM_Unscramble)->Arg(64 << 10)->Arg(16 << 20);

}  // namespace
}  // namespace velmora
