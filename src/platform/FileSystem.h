// The file-system boundary. Engine names use "\" as separator and the engine
// charset; here they become POSIX paths ("/", UTF-8 on disk). Games are authored on
// case-insensitive file systems, so a name that does not exist exactly is looked up
// case-insensitively, component by component.
#pragma once

#include <cstdio>
#include <string>

namespace velmora::platform {

// The on-disk path for an engine name (separators and charset converted, no lookup).
std::string toNativePath(const std::string& name, int charset);

// Opens an existing file for binary reading, falling back to a case-insensitive match.
std::FILE* openForRead(const std::string& name, int charset);

}  // namespace velmora::platform

namespace velmora::platform {

// Creates or truncates a file for binary writing; nullptr on failure.
std::FILE* openForWrite(const std::string& name, int charset);
// Creates one directory; an existing one is no error. Returns 0 on success.
int makeDirectory(const std::string& name, int charset);
// Returns 0 on success.
int removeFile(const std::string& name, int charset);

}  // namespace velmora::platform
