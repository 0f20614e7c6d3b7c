// The save-folder name check and the writes through platform::AtomicFile.
#include "save/CSaveStorage.h"

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

namespace velmora {

bool CSaveStorage::isValidName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos || name.find('\0') != std::string::npos) return false;
  if (name.back() == '/' || name.back() == '\\') return false;
  // ".." is plain ASCII in every engine charset, so a byte scan finds every component;
  // a Shift_JIS trail byte 0x5C only splits a component more finely than it is.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string CSaveStorage::pathOf(const std::string& name) const {
  if (m_folder.empty()) return name;
  const char last = m_folder.back();
  return last == '/' || last == '\\' ? m_folder + name : m_folder + '\\' + name;
}

bool CSaveStorage::write(const std::string& name, const void* data, std::size_t size, std::string& error,
                         bool keepPrevious) const {
  if (!isValidName(name)) {
    error = "the name leaves the save folder";
    return true;
  }
  const std::string path = platform::resolvePath(pathOf(name), m_charset);
  if (path.empty()) {
    error = "the name cannot be a file name here";
    return true;
  }
  if (platform::makeParentDirectories(path)) {
    error = "cannot create the folder of " + path;
    return true;
  }
  platform::AtomicFile file;
  if (file.begin(path)) {
    error = file.error();
    return true;
  }
  if (keepPrevious) file.keepPreviousAs(previousVersionName(path));
  if (file.write(data, size) || file.commit()) {
    error = file.error();
    return true;
  }
  error.clear();
  return false;
}

}  // namespace velmora
