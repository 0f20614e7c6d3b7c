// The file-system boundary. Engine names use "\" as separator and the engine charset;
// here they become POSIX paths ("/", UTF-8 on disk). Shift_JIS and EUC-JP names are
// converted to UTF-8 before separators are replaced, so a trail byte 0x5C is never taken
// for a separator. Games are authored on case-insensitive file systems, so a component
// that does not exist exactly is matched case-insensitively against its directory's
// listing; listings are cached process-wide behind a lock (the surface loader thread
// opens files at the same time as the main thread).
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace velmora::platform {

// The on-disk spelling of an engine name: charset and separators converted, escapes
// (see engineNameFromUtf8) turned back into their bytes, no lookup; "" when its bytes
// are not valid in the charset (a lossy name would name another file).
std::string toNativePath(const std::string& name, int charset);

// The engine name of an on-disk (UTF-8) name, separators untouched. Each byte of a
// character that does not survive the way to the charset and back (a letter Shift_JIS
// lacks, or bytes that are not UTF-8) is written as the escape 0xFF and two upper-case
// hex digits; 0xFF occurs in no Shift_JIS or EUC-JP text, and toNativePath turns the
// escape back into the byte, so a folder such as "/home/jos\xC3\xA9" keeps naming itself.
std::string engineNameFromUtf8(const std::string& utf8, int charset);

// toNativePath, then every component that does not exist exactly is replaced by the
// entry of its directory that matches it case-insensitively (ASCII letters). Components
// from the first one that matches nothing on are kept as given. "" for a name that
// does not convert or holds a NUL byte, so every call below fails for it.
std::string resolvePath(const std::string& name, int charset);

// Opens an existing regular file for binary reading; nullptr on failure.
std::FILE* openForRead(const std::string& name, int charset);

// Opens a native path for reading when it is a regular file, without ever blocking on
// a FIFO or device; the descriptor (close-on-exec), or -1.
int openRegularFile(const std::string& path);

// Creates or truncates a file for binary writing; nullptr on failure.
std::FILE* openForWrite(const std::string& name, int charset);

// Creates one directory; an existing one is no error. Returns 0 on success.
int makeDirectory(const std::string& name, int charset);

// Deletes a file. Returns 0 on success.
int removeFile(const std::string& name, int charset);

// True when both names lead to one existing file (the same file reached through two
// spellings, links or cases); false when either does not exist.
bool isSameFile(const std::string& first, const std::string& second, int charset);

// Sets the process's current directory. Returns 0 on success.
int changeDirectory(const std::string& name, int charset);

// The last-write time of a regular file that can be opened for reading, in local time;
// returns true on failure.
bool fileModificationTime(const std::string& name, int charset, std::time_t& time, std::tm& local);

// Forgets every cached directory listing (the listings also refresh by themselves when
// a directory's modification time changes).
void clearDirectoryCache();

// Forgets the cached listing of the folder holding a native path (after a file there
// was created or replaced).
void forgetDirectoryListing(const std::string& path);

// Creates every missing folder above a native file path; true when one cannot be made.
bool makeParentDirectories(const std::string& path);

}  // namespace velmora::platform
