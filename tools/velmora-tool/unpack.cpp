// "unpack": writes every entry of an archive (patch volumes applied) into a folder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "PackNames.h"
#include "ToolCommand.h"
#include "file/CPackFile.h"
#include "file/Charset.h"

namespace velmora::tool {
namespace {

namespace fs = std::filesystem;

int fail(const std::string& message) {
  std::fprintf(stderr, "velmora-tool unpack: %s\n", message.c_str());
  return 1;
}

// Lists the archive's entry names once, then extracts each one in turn and writes it under the
// folder; a bad entry is counted and skipped rather than stopping the run, and any failure makes
// the exit status 1.
int runUnpack(const std::vector<std::string>& args) {
  const PackOptions options = parsePackOptions(args);
  if (!options.error.empty()) return fail(options.error);
  if (options.positional.size() != 2) return fail("usage: unpack ARCHIVE DIR [--charset sjis|utf8]");
  const std::string& archive = options.positional[0];
  const fs::path folder = fs::u8path(options.positional[1]);

  CPackFile reader;
  reader.setCharset(CharsetUtf8);
  std::vector<std::string> names;
  // A nonzero result from listArchive counts as failure here, and so does a nonzero result from
  // openInArchive below.
  if (reader.listArchive(archive, names)) return fail(archive + " is not an archive");
  int failures = 0;
  for (const std::string& name : names) {
    // An entry whose name gives an empty relative path, with the chosen charset, cannot be placed
    // and counts as a failure.
    const fs::path relative = toRelativePath(name, options.charset);
    std::string data;
    if (relative.empty() || reader.openInArchive(archive, name) || !reader.readAll(data)) {
      std::fprintf(stderr, "velmora-tool unpack: cannot extract an entry\n");
      ++failures;
      continue;
    }
    reader.close();
    const fs::path target = folder / relative;
    std::error_code error;
    // Errors here are ignored; if the folder is missing, the write below fails and is reported
    // there.
    fs::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
      std::fprintf(stderr, "velmora-tool unpack: cannot write %s\n", target.u8string().c_str());
      ++failures;
    }
  }
  // Prints the number of entries written, for example 10 names with 2 failures prints "8 entries".
  std::printf("%s: %zu entries\n", archive.c_str(), names.size() - static_cast<std::size_t>(failures));
  return failures == 0 ? 0 : 1;
}

}  // namespace

VELMORA_TOOL_COMMAND("unpack", runUnpack, "unpack ARCHIVE DIR [--charset sjis|utf8]",
                     "extract every entry of an archive, patch volumes applied, into a folder");

}  // namespace velmora::tool
