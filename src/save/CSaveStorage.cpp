// The save-folder name check and the writes through platform::AtomicFile.
#include "save/CSaveStorage.h"

#include <cstdio>
#include <filesystem>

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

// A writer killed between creating its temporary file (".NAME.XXXXXX" beside the
// target) and renaming it leaves that file behind; the next write of NAME clears them.
// The engine is the folder's one writer, so none of them is still in use.
void CSaveStorage::removeStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(path);
  const std::string prefix = "." + target.filename().string() + ".";
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      fs::remove(it->path(), error);
  }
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
  removeStaleTemporaries(path);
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

bool CSaveStorage::read(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error,
                        std::size_t maxSize) const {
  if (!isValidName(name)) {
    error = "the name leaves the save folder";
    return true;
  }
  std::FILE* file = platform::openForRead(pathOf(name), m_charset);
  if (file == nullptr) {
    error = "the file does not open";
    return true;
  }
  std::vector<std::uint8_t> contents;
  std::uint8_t chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (contents.size() + got > maxSize) break;
    contents.insert(contents.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file) != 0 || got > 0;
  std::fclose(file);
  if (failed) {
    error = got > 0 ? "the file is too large" : "the file cannot be read";
    return true;
  }
  bytes = std::move(contents);
  error.clear();
  return false;
}

bool CSaveStorage::exists(const std::string& name) const {
  std::FILE* file = isValidName(name) ? platform::openForRead(pathOf(name), m_charset) : nullptr;
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace velmora
