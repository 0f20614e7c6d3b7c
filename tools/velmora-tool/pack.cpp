// "pack": writes an archive of a folder, or with --patch the next patch volume of an
// archive holding the files of the folder that differ from what the archive serves.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PackNames.h"
#include "ToolCommand.h"
#include "file/CPackFile.h"
#include "file/CPackWriter.h"
#include "file/Charset.h"
#include "platform/AtomicFile.h"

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

// The archive replaces the file of that name only once it is complete, so a failure
// (a full disk, a file that cannot be read) leaves the old archive as it was.
int writeArchive(const CPackWriter& writer, const std::string& output, int version) {
  platform::AtomicFile out;
  if (out.begin(output)) return fail(out.error());
  const std::string error = writer.write(out.stream(), version);
  if (!error.empty()) return fail(error);
  if (out.commit()) return fail(out.error());
  std::printf("%s: %zu entries\n", output.c_str(), writer.count());
  return 0;
}

// The archive and its patch volumes, when they lie inside the packed folder, are the
// tool's own output: packing them would nest the old archive in the new one.
bool isOwnOutput(const fs::path& file, const std::string& archive) {
  std::error_code failed;
  const fs::path own = fs::weakly_canonical(fs::u8path(archive), failed);
  if (failed) return false;
  const fs::path candidate = fs::weakly_canonical(file, failed);
  if (failed || candidate.parent_path() != own.parent_path()) return false;
  const std::string name = candidate.filename().u8string();
  const std::string ownName = own.filename().u8string();
  if (name == ownName) return true;
  // ARCHIVE.000 to ARCHIVE.999
  return name.size() == ownName.size() + 4 && name.compare(0, ownName.size(), ownName) == 0 &&
         name[ownName.size()] == '.' && std::isdigit(static_cast<unsigned char>(name[ownName.size() + 1])) &&
         std::isdigit(static_cast<unsigned char>(name[ownName.size() + 2])) &&
         std::isdigit(static_cast<unsigned char>(name[ownName.size() + 3]));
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
    if (isOwnOutput(folder / relative, archive)) continue;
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
