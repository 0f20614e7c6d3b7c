// POSIX positional reads (pread) on a descriptor opened once.
#include "platform/RandomAccessFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"

namespace velmora::platform {

std::shared_ptr<RandomAccessFile> RandomAccessFile::open(const std::string& name, int charset) {
  const std::string path = resolvePath(name, charset);
  if (path.empty()) return nullptr;
  const int descriptor = openRegularFile(path);
  if (descriptor < 0) return nullptr;
  struct stat info;
  if (fstat(descriptor, &info) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  return std::shared_ptr<RandomAccessFile>(
      new RandomAccessFile(descriptor, static_cast<std::uint64_t>(info.st_size)));
}

RandomAccessFile::~RandomAccessFile() {
  ::close(m_descriptor);
}

long long RandomAccessFile::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  // pread may return fewer bytes than asked before the end; keep going until the end.
  while (done < count) {
    const ssize_t got = ::pread(m_descriptor, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done == 0 ? -1 : static_cast<long long>(done);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

}  // namespace velmora::platform
