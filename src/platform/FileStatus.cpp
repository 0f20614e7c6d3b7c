// POSIX stat adapter.
#include "platform/FileStatus.h"

#include <sys/stat.h>

#include "platform/FileSystem.h"

namespace velmora::platform {

// Stats the name as toNativePath converts it, without resolvePath's case-insensitive lookup, and
// returns st_mtime; a missing or non-regular file returns true and leaves seconds unchanged.
bool fileLastWriteTime(const std::string& name, int charset, std::int64_t& seconds) {
  struct stat status {};
  if (stat(toNativePath(name, charset).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return true;
  seconds = static_cast<std::int64_t>(status.st_mtime);
  return false;
}

}  // namespace velmora::platform
