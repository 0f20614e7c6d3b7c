// POSIX file-system adapter.
#include "platform/FileSystem.h"

namespace velmora::platform {

std::string toNativePath(const std::string& name, int /*charset*/) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::FILE* openForRead(const std::string& name, int charset) {
  return std::fopen(toNativePath(name, charset).c_str(), "rb");
}

}  // namespace velmora::platform

#include <sys/stat.h>

#include <cerrno>

namespace velmora::platform {

std::FILE* openForWrite(const std::string& name, int charset) {
  return std::fopen(toNativePath(name, charset).c_str(), "wb");
}

int makeDirectory(const std::string& name, int charset) {
  const std::string path = toNativePath(name, charset);
  if (path.empty()) return 0;
  return (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) ? 0 : -1;
}

int removeFile(const std::string& name, int charset) {
  return std::remove(toNativePath(name, charset).c_str()) == 0 ? 0 : -1;
}

}  // namespace velmora::platform
