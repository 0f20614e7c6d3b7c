// Libraries of the system that the engine offers to scripts (the socket library of the
// Lua state): looked up by their installed file name through the system's search path,
// loaded once and kept until the program ends.
#pragma once

#include <string>

namespace velmora::platform {

// The address of symbol in the system library file (e.g. "liblua5.1-socket.so.2"), or
// nullptr with error holding the loader's message.
void* systemLibrarySymbol(const char* library, const char* symbol, std::string& error);

}  // namespace velmora::platform
