// POSIX process services and the XDG stand-ins for shell special folders.
#include "platform/Process.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace velmora::platform {

namespace {
std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

std::string xdgDirectory(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const std::string home = homeDirectory();
  return home.empty() ? "" : home + "/" + fallbackUnderHome;
}
}  // namespace

std::string moduleFilePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string specialFolderPath(int csidl) {
  switch (csidl) {
    case 0x0000:  // desktop
    case 0x0010:  // desktop directory
      return xdgDirectory("XDG_DESKTOP_DIR", "Desktop");
    case 0x0005:  // my documents
      return xdgDirectory("XDG_DOCUMENTS_DIR", "Documents");
    case 0x001A:  // application data
    case 0x001C:  // local application data
    case 0x0023:  // common application data
      return xdgDirectory("XDG_DATA_HOME", ".local/share");
    case 0x0028:  // profile
      return homeDirectory();
    default:
      return "";
  }
}

int changeDirectory(const std::string& nativePath) { return chdir(nativePath.c_str()) == 0 ? 0 : -1; }

}  // namespace velmora::platform
