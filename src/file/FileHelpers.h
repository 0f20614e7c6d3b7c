// File-system helpers for writing: save data, screenshots and copies never go through
// CFile. Names are engine names ("\" or "/" separators) in the given charset.
#pragma once

#include <cstdio>
#include <string>

namespace velmora {

// Creates every missing directory of the path, then creates or truncates the file for
// binary writing. With out given it receives the open stream; otherwise the stream is
// closed at once. Returns true on failure.
bool createFileForWrite(const std::string& path, std::FILE** out, int charset);

// Returns 0 on success.
int removeFile(const std::string& path, int charset);

// Sets the process's current directory; returns 0 on success.
int changeDirectory(const std::string& path, int charset);

}  // namespace velmora
