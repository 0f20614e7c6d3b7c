// POSIX process services and the XDG stand-ins for shell special folders. User
// directories come from the environment, then from "user-dirs.dirs" in the XDG
// configuration directory, then from the usual folder under the home directory.
#include "platform/Process.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace velmora::platform {

namespace {
std::string toEngineName(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string environment(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

std::string homeDirectory() {
  const std::string home = environment("HOME");
  return !home.empty() && home[0] == '/' ? home : "";
}

// An XDG base directory ($XDG_DATA_HOME and friends); relative values are ignored as
// the XDG rules say.
std::string baseDirectory(const char* variable, const char* fallbackUnderHome) {
  const std::string value = environment(variable);
  if (!value.empty() && value[0] == '/') return value;
  const std::string home = homeDirectory();
  return home.empty() ? "" : home + "/" + fallbackUnderHome;
}

// Reads XDG_<kind>_DIR="$HOME/..." from user-dirs.dirs.
std::string userDirectoryFromConfig(const std::string& variable) {
  std::ifstream config(baseDirectory("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  const std::string prefix = variable + "=\"";
  for (std::string line; std::getline(config, line);) {
    if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
      continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.compare(0, 5, "$HOME") == 0) value = homeDirectory() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

std::string userDirectory(const char* variable, const char* fallbackUnderHome) {
  std::string value = environment(variable);
  if (value.empty() || value[0] != '/') value = userDirectoryFromConfig(variable);
  if (!value.empty()) return value;
  const std::string home = homeDirectory();
  return home.empty() ? "" : home + "/" + fallbackUnderHome;
}

std::string nativeSpecialFolder(int csidl) {
  switch (csidl) {
    case 0x0000:  // desktop
    case 0x0010:  // desktop directory
    case 0x0019:  // common desktop directory
      return userDirectory("XDG_DESKTOP_DIR", "Desktop");
    case 0x0005:  // documents
    case 0x002E:  // common documents
      return userDirectory("XDG_DOCUMENTS_DIR", "Documents");
    case 0x000D:  // music
      return userDirectory("XDG_MUSIC_DIR", "Music");
    case 0x000E:  // videos
      return userDirectory("XDG_VIDEOS_DIR", "Videos");
    case 0x0027:  // pictures
      return userDirectory("XDG_PICTURES_DIR", "Pictures");
    case 0x0015:  // templates
      return userDirectory("XDG_TEMPLATES_DIR", "Templates");
    case 0x001A:  // application data
    case 0x001C:  // local application data
    case 0x0023:  // common application data
      return baseDirectory("XDG_DATA_HOME", ".local/share");
    case 0x0014: {  // fonts
      const std::string data = baseDirectory("XDG_DATA_HOME", ".local/share");
      return data.empty() ? "" : data + "/fonts";
    }
    case 0x0020:  // internet cache
      return baseDirectory("XDG_CACHE_HOME", ".cache");
    case 0x0028:  // profile
      return homeDirectory();
    default:
      return "";
  }
}
}  // namespace

std::string moduleFilePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  return toEngineName(std::string(buffer, static_cast<std::size_t>(length)));
}

std::string specialFolderPath(int csidl) {
  const std::string path = nativeSpecialFolder(csidl);
  if (path.empty() || path[0] != '/') return "";
  return toEngineName(path);
}

void osVersion(int& major, int& minor) {
  major = 0;
  minor = 0;
  struct utsname name;
  if (uname(&name) != 0) return;
  char* end = nullptr;
  major = static_cast<int>(std::strtol(name.release, &end, 10));
  if (end != nullptr && *end == '.') minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
}

}  // namespace velmora::platform
