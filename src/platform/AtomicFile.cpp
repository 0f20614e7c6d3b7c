// Replacement through a temporary file (mkostemp beside the target), fsync and rename(2),
// which replaces the old name in one step on every POSIX file system.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/FileSystem.h"

namespace velmora::platform {

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is followed so that the file it names is replaced, not the link.
std::string followLink(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The rename is only durable once the folder's entry is on disk too; best effort.
void syncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

AtomicFile::~AtomicFile() {
  discard();
}

bool AtomicFile::fail(const std::string& what) {
  const int code = errno;
  if (!m_failed) m_error = what + (code != 0 ? std::string(": ") + std::strerror(code) : std::string());
  m_failed = true;
  return true;
}

bool AtomicFile::begin(const std::string& path) {
  discard();
  m_failed = false;
  m_error.clear();
  m_previousPath.clear();
  m_target = followLink(path);
  errno = 0;
  if (m_target.empty() || m_target.back() == '/') return fail("no file name: " + path);
  mode_t mode = 0644;
  struct stat info;
  if (stat(m_target.c_str(), &info) == 0) {
    errno = 0;
    if (!S_ISREG(info.st_mode)) return fail(path + " is not a regular file");
    mode = info.st_mode & 07777;
  }
  std::string pattern = folderOf(m_target) + "/." + baseOf(m_target) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return fail("cannot create a file beside " + path);
  m_temporary = name.data();
  fchmod(descriptor, mode);
  m_stream = fdopen(descriptor, "wb");
  if (m_stream == nullptr) {
    close(descriptor);
    fail("cannot write " + path);
    discard();
    return true;
  }
  return false;
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (m_failed || m_stream == nullptr) return true;
  if (size != 0 && std::fwrite(data, 1, size, m_stream) != size) return fail("cannot write " + m_target);
  return false;
}

bool AtomicFile::commit() {
  if (m_stream == nullptr) {
    if (!m_failed) fail("nothing to write");
    return true;
  }
  if (!m_failed && (std::fflush(m_stream) != 0 || std::ferror(m_stream) != 0))
    fail("cannot write " + m_target);
  if (!m_failed && fsync(fileno(m_stream)) != 0) fail("cannot write " + m_target);
  const int closed = std::fclose(m_stream);
  m_stream = nullptr;
  if (!m_failed && closed != 0) fail("cannot write " + m_target);
  if (!m_failed && !m_previousPath.empty()) {
    // A hard link keeps the old contents under the second name while the target still
    // names them; where links are impossible the old file is moved there instead.
    unlink(m_previousPath.c_str());
    if (link(m_target.c_str(), m_previousPath.c_str()) != 0 && errno != ENOENT)
      rename(m_target.c_str(), m_previousPath.c_str());
  }
  if (!m_failed && rename(m_temporary.c_str(), m_target.c_str()) != 0) fail("cannot replace " + m_target);
  if (m_failed) {
    discard();
    return true;
  }
  m_temporary.clear();
  forgetDirectoryListing(m_target);
  syncFolder(folderOf(m_target));
  return false;
}

void AtomicFile::discard() {
  if (m_stream != nullptr) std::fclose(m_stream);
  m_stream = nullptr;
  if (!m_temporary.empty()) unlink(m_temporary.c_str());
  m_temporary.clear();
}

bool AtomicFile::writeWhole(const std::string& path, const void* data, std::size_t size, std::string& error) {
  AtomicFile file;
  const bool failed = file.begin(path) || file.write(data, size) || file.commit();
  error = failed ? file.error() : std::string();
  return failed;
}

}  // namespace velmora::platform
