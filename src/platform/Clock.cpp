// CLOCK_MONOTONIC milliseconds and nanosleep.
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace velmora::platform {

std::uint32_t milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t ms = std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u;
  // Never 0: the engine uses 0 to mean "no time".
  const auto value = static_cast<std::uint32_t>(ms);
  return value != 0 ? value : 1;
}

void sleepMilliseconds(std::uint32_t milliseconds) {
  timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&request, &request) != 0 && errno == EINTR) {
  }
}

}  // namespace velmora::platform
