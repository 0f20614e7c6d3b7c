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
