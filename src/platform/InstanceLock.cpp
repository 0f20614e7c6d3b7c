// flock()-based single-instance lock.
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace velmora::platform {

namespace {
bool isPlainNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// File names are limited to 255 bytes; long names are shortened with a hash of the
// whole name so that they stay distinct.
std::string shortened(const std::string& encoded) {
  // 200 leaves room for "velmora-", the 17-byte "~" hash suffix and ".lock", which is at most 230
  // bytes in all.
  constexpr std::size_t kMaxStem = 200;
  if (encoded.size() <= kMaxStem) return encoded;
  // The hash covers the whole name, so names that share their first 200 bytes still differ in the
  // suffix.
  unsigned long long hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : encoded) hash = (hash ^ c) * 1099511628211ull;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "~%016llx", hash);
  return encoded.substr(0, kMaxStem) + suffix;
}
}  // namespace

InstanceLock::~InstanceLock() {
  release();
}

std::string InstanceLock::defaultDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or empty value is ignored.
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  return "/tmp";
}

std::string InstanceLock::lockFileName(const std::string& name) {
  std::string encoded;
  for (unsigned char c : name) {
    if (isPlainNameByte(c)) {
      encoded += static_cast<char>(c);
    } else {
      char escape[4];
      // Example: "/" becomes "%2F" and a space becomes "%20"; "%" itself is escaped as "%25", so
      // no two names encode alike.
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      encoded += escape;
    }
  }
  return "velmora-" + shortened(encoded) + ".lock";
}

InstanceLock::Result InstanceLock::acquire(const std::string& directory, const std::string& name) {
  // Releasing first means a repeated acquire never holds two descriptors.
  release();
  const std::string path = directory + "/" + lockFileName(name);
  // O_NOFOLLOW makes a symbolic link at the path end as Failed instead of being followed.
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return Result::Failed;
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close, which could overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    close(descriptor);
    return busy ? Result::HeldElsewhere : Result::Failed;
  }
  // The descriptor stays open: the lock lasts exactly as long as it does.
  m_descriptor = descriptor;
  return Result::Acquired;
}

void InstanceLock::release() {
  if (m_descriptor < 0) return;
  close(m_descriptor);  // closing the last descriptor drops the flock
  m_descriptor = -1;
}

}  // namespace velmora::platform
