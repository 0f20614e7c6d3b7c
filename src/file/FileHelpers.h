// File-system helpers for writing: save data, screenshots and copies never go through
// CFile. Names are engine names ("\" or "/" separators) in the given charset.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace velmora {

// Creates every missing directory of the path, then creates or truncates the file for
// binary writing. With out given it receives the open stream; otherwise the stream is
// closed at once. Returns true on failure.
bool createFileForWrite(const std::string& path, std::FILE** out, int charset);

// Creates every missing directory above the file path; returns the path with "\"
// separators, ready for the platform's name resolution.
std::string createParentFolders(const std::string& path, int charset);

// Returns 0 on success.
int removeFile(const std::string& path, int charset);

// Sets the process's current directory; returns 0 on success.
int changeDirectory(const std::string& path, int charset);

// The last-write time of a readable file as seconds since 1970; 0 when it cannot be
// opened. With out given it also receives the local broken-down time (day of year and
// daylight flag 0).
std::time_t getFileTime(const std::string& path, std::tm* out, int charset);

}  // namespace velmora
