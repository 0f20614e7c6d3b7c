// Process and shell services: the executable's path, shell special folders, the
// current directory and the operating-system version.
#pragma once

#include <string>

namespace velmora::platform {

// Full path of the running executable, UTF-8, "/" separators.
std::string moduleFilePath();

// The folder standing in for a shell special-folder number (XDG base directories);
// "" for a number with no counterpart.
std::string specialFolderPath(int csidl);

// Returns 0 on success.
int changeDirectory(const std::string& nativePath);

}  // namespace velmora::platform
