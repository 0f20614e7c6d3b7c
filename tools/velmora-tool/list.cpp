// "list": prints every entry of an archive (patch volumes applied) with its size and
// the volume that holds it.
#include <cstdio>

#include "PackNames.h"
#include "ToolCommand.h"
#include "file/CPackFile.h"
#include "file/Charset.h"

namespace velmora::tool {
namespace {

// Any usage mistake or unreadable archive exits with 1. The --charset option only changes how
// entry names are printed; it does not change how the archive is opened.
int runList(const std::vector<std::string>& args) {
  const PackOptions options = parsePackOptions(args);
  if (!options.error.empty() || options.positional.size() != 1) {
    std::fprintf(stderr, "velmora-tool list: usage: list ARCHIVE [--charset sjis|utf8]\n");
    return 1;
  }
  const std::string& archive = options.positional[0];
  CPackFile reader;
  // The archive's own path is a name on disk, so the reader opens it as UTF-8.
  reader.setCharset(CharsetUtf8);
  const CPackFile::PackFileInfoPtr record = reader.loadArchive(archive);
  std::vector<std::string> names;
  if (!record || reader.listArchive(archive, names)) {
    std::fprintf(stderr, "velmora-tool list: %s is not an archive\n", archive.c_str());
    return 1;
  }
  for (const std::string& name : names) {
    // The size and volume of each name come from the loaded record, which includes the patch
    // volumes.
    const CPackFile::CFileInfo& info = record->entries.at(name);
    // %10u right-aligns the size in ten columns, so the names line up.
    std::printf("%10u  %s  %s\n", info.size, convertCharset(name, options.charset, CharsetUtf8).c_str(),
                info.volume.c_str());
  }
  std::printf("%zu entries%s\n", names.size(), record->scrambled ? ", scrambled" : "");
  return 0;
}

}  // namespace

VELMORA_TOOL_COMMAND("list", runList, "list ARCHIVE [--charset sjis|utf8]",
                     "print the entries of an archive with their sizes and volumes");

}  // namespace velmora::tool
