// File status queries at the file-system boundary. Names are engine names ("\"
// separators, the given charset), as for the other file-system calls.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::platform {

// The last-write time of a plain file in seconds since 1970; returns true when the
// file does not exist or is not a regular file.
bool fileLastWriteTime(const std::string& name, int charset, std::int64_t& seconds);

}  // namespace velmora::platform
