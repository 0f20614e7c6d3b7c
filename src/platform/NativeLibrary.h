// Native libraries for scripts: shared objects loaded on first use, kept loaded until
// the program ends, and called with one text in and one text out.
#pragma once

#include <string>

namespace velmora::platform {

// Loads module (an engine name, resolved inside the game folder, never through the
// system's library search path), calls method with param and returns its text, freed
// through the library's "Delete". Any failure, or a library without "Delete", gives "".
std::string callNativeText(const std::string& module, const std::string& method, const std::string& param,
                           int charset);

// Unloads every library loaded so far (program end).
void unloadNativeLibraries();

}  // namespace velmora::platform
