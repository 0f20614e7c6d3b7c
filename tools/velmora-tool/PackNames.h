// Conversion between on-disk relative paths (UTF-8, "/") and archive entry names
// ("\" separators in the game's charset), shared by the pack tool's commands.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::tool {

struct PackOptions {
  int charset = 0;  // CharsetShiftJis unless --charset utf8
  bool scramble = false;
  bool patch = false;
  std::vector<std::string> positional;
  std::string error;
};

// Parses --charset sjis|utf8, --scramble and --patch; other words are positional.
PackOptions parsePackOptions(const std::vector<std::string>& args);

// Returns true when the name cannot be represented in the charset.
bool toEntryName(const std::filesystem::path& relative, int charset, std::string& entry);
// The on-disk relative path of an entry name.
std::filesystem::path toRelativePath(const std::string& entry, int charset);

// The regular files under a folder, sorted, as (relative path, size).
std::vector<std::pair<std::filesystem::path, std::uintmax_t>> listFolder(const std::filesystem::path& folder);

}  // namespace velmora::tool
