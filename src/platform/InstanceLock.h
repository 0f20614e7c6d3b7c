// InstanceLock: the single-instance rule. A lock file named from the instance name is
// locked with flock() in $XDG_RUNTIME_DIR (or /tmp); the lock lasts as long as the
// object, and the kernel drops it when the process ends however it ends.
#pragma once

#include <string>

namespace velmora::platform {

class InstanceLock {
 public:
  enum class Result { Acquired, HeldElsewhere, Failed };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Locks the file for `name` in `directory` (a native path). HeldElsewhere means
  // another holder (another process, or another object) has it.
  Result acquire(const std::string& directory, const std::string& name);
  void release();

  // $XDG_RUNTIME_DIR when it is an absolute path, else /tmp.
  static std::string defaultDirectory();
  // The file name for an instance name: every byte outside [A-Za-z0-9._-] is written
  // as %XX, so the name can never leave the directory and distinct names never meet.
  static std::string lockFileName(const std::string& name);

 private:
  int m_descriptor = -1;
};

}  // namespace velmora::platform
