// Runs a piece of a test in a child process whose address space may grow only a given
// amount past what it already uses, as on a machine short of memory. The child exits
// with the function's result (0 for success); an uncaught std::bad_alloc aborts it,
// which the parent sees as a failure. Sanitizer builds reserve terabytes of shadow
// memory, so an address-space limit cannot work there; tests skip themselves.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/SanitizedHeap.h"

namespace velmora::test {

#ifdef VELMORA_SANITIZED_HEAP
constexpr bool kAddressSpaceLimitWorks = false;
#else
constexpr bool kAddressSpaceLimitWorks = true;
#endif

// The process's current address-space size in bytes (VmSize), or 0.
inline std::size_t currentAddressSpace() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
  return 0;
}

// Returns a description of how the child ended: "exit 0" is a pass.
inline std::string runWithMemoryHeadroom(std::size_t headroomBytes, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = currentAddressSpace() + headroomBytes;
    setrlimit(RLIMIT_AS, &limit);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

}  // namespace velmora::test
