// Linux implementation: /proc/self/stat gives the start time in ticks since boot (the
// boot-time clock, suspend included), /proc/self/status the peak resident size and
// /proc/thread-self/schedstat the thread's run and queue times in nanoseconds.
#include "platform/ProcessStats.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace velmora::platform {

namespace {
// Field 22 of /proc/self/stat; the command name (field 2) may hold spaces and
// parentheses, so counting starts after its closing parenthesis.
bool startTimeTicks(unsigned long long& ticks) {
  std::ifstream file("/proc/self/stat");
  std::string line;
  if (!std::getline(file, line)) return false;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int index = 3; index < 22; ++index)
    if (!(fields >> field)) return false;
  return static_cast<bool>(fields >> ticks);
}
}  // namespace

double secondsSinceProcessStart() {
  unsigned long long ticks = 0;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (!startTimeTicks(ticks) || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1.0;
  const double uptime = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  return uptime - static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
}

std::uint64_t peakResidentBytes() {
  std::ifstream file("/proc/self/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.compare(0, 6, "VmHWM:") != 0) continue;
    std::istringstream value(line.substr(6));
    std::uint64_t kib = 0;
    return value >> kib ? kib * 1024 : 0;
  }
  return 0;
}

bool threadSchedulerSeconds(double& running, double& waiting) {
  std::ifstream file("/proc/thread-self/schedstat");
  unsigned long long runNs = 0, waitNs = 0;
  if (!(file >> runNs >> waitNs)) return false;
  running = static_cast<double>(runNs) * 1e-9;
  waiting = static_cast<double>(waitNs) * 1e-9;
  return true;
}

double wallClockSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace velmora::platform
