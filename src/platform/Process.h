// Process and shell services: the executable's path, shell special folders and the
// operating-system version. Paths are returned as engine names: UTF-8 with "\" as
// separator (the file-system boundary turns them back into "/").
#pragma once

#include <string>

namespace velmora::platform {

// Full path of the running executable; "" when it cannot be found.
std::string moduleFilePath();

// The folder standing in for a shell special-folder number (CSIDL), taken from the XDG
// base and user directories; "" for a number with no counterpart.
std::string specialFolderPath(int csidl);

// The kernel's version (major and minor of its release); 0 and 0 when unknown.
void osVersion(int& major, int& minor);

}  // namespace velmora::platform
