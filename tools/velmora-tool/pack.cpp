// "pack": writes an archive of a folder, or with --patch the next patch volume of an
// archive holding the files of the folder that differ from what the archive serves.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PackNames.h"
#include "ToolCommand.h"
#include "file/CPackFile.h"
#include "file/CPackWriter.h"
#include "file/Charset.h"

namespace velmora::tool {
namespace {

namespace fs = std::filesystem;

constexpr int kPlainVersion = 6;
constexpr int kScrambledVersion = 9;

int fail(const std::string& message) {
  std::fprintf(stderr, "velmora-tool pack: %s\n", message.c_str());
  return 1;
}

bool readDiskFile(const fs::path& path, std::string& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// True when the archive (with its volumes) serves different bytes, or nothing, for name.
bool differsFromArchive(CPackFile& reader, const std::string& archive, const std::string& name,
                        const fs::path& diskPath) {
  if (reader.openInArchive(archive, name)) return true;
  std::string archived;
  std::string current;
  reader.readAll(archived);
  reader.close();
  return !readDiskFile(diskPath, current) || archived != current;
}

// The first free volume number after the highest one present; -1 when all are taken.
int nextVolumeNumber(const std::string& archive) {
  char suffix[16];
  for (int n = 999; n >= 0; --n) {
    std::snprintf(suffix, sizeof suffix, ".%03d", n);
    if (fs::exists(fs::u8path(archive + suffix))) return n == 999 ? -1 : n + 1;
  }
  return 0;
}

int writeArchive(const CPackWriter& writer, const std::string& output, int version) {
  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (out == nullptr) return fail("cannot create " + output);
  const std::string error = writer.write(out, version);
  const bool closed = std::fclose(out) == 0;
  if (!error.empty() || !closed) {
    std::remove(output.c_str());
    return fail(error.empty() ? "cannot write " + output : error);
  }
  std::printf("%s: %zu entries\n", output.c_str(), writer.count());
  return 0;
}

int runPack(const std::vector<std::string>& args) {
  const PackOptions options = parsePackOptions(args);
  if (!options.error.empty()) return fail(options.error);
  if (options.positional.size() != 2)
    return fail("usage: pack [--patch] ARCHIVE DIR [--scramble] [--charset sjis|utf8]");
  const std::string archive = options.positional[0];
  const fs::path folder = fs::u8path(options.positional[1]);
  if (!fs::is_directory(folder)) return fail(options.positional[1] + " is not a folder");

  CPackFile reader;
  reader.setCharset(CharsetUtf8);  // the archive's own path is an on-disk name
  bool scramble = options.scramble;
  if (options.patch) {
    const CPackFile::PackFileInfoPtr record = reader.loadArchive(archive);
    if (!record) return fail(archive + " is not an archive");
    scramble = scramble || record->scrambled;
  }

  CPackWriter writer;
  for (const auto& [relative, size] : listFolder(folder)) {
    std::string name;
    if (toEntryName(relative, options.charset, name))
      return fail(relative.u8string() + ": name not representable");
    if (options.patch && !differsFromArchive(reader, archive, name, folder / relative)) continue;
    writer.addFile(name, (folder / relative).string(), size);
  }
  const int version = scramble ? kScrambledVersion : kPlainVersion;
  if (!options.patch) return writeArchive(writer, archive, version);
  if (writer.count() == 0) {
    std::printf("%s: no changes, no volume written\n", archive.c_str());
    return 0;
  }
  const int number = nextVolumeNumber(archive);
  if (number < 0) return fail("all 1000 patch volumes of " + archive + " exist");
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%03d", number);
  return writeArchive(writer, archive + suffix, version);
}

}  // namespace

VELMORA_TOOL_COMMAND("pack", runPack, "pack [--patch] ARCHIVE DIR [--scramble] [--charset sjis|utf8]",
                     "write an archive of a folder, or the next patch volume with the files that changed");

}  // namespace velmora::tool
