// Figures about the running process for start-up measurements: how long ago the kernel
// started it (exec and dynamic loading included) and its peak resident memory.
#pragma once

#include <cstdint>

namespace velmora::platform {

// Seconds since the kernel created the process, from its start time in clock ticks
// (1/100 s on common kernels, so the figure is up to one tick too large); negative
// when unknown.
double secondsSinceProcessStart();

// The peak resident set size in bytes (the kernel's high-water mark); 0 when unknown.
std::uint64_t peakResidentBytes();

// Time the calling thread has spent running on a CPU and waiting in the scheduler's
// queue for one, in seconds since it started (the second shows how much of a delay came
// from a busy machine); false when the kernel does not tell.
bool threadSchedulerSeconds(double& running, double& waiting);

// The wall-clock time in seconds since 1970, with microseconds, for matching the
// process's own timestamps with an outside observer's.
double wallClockSeconds();

}  // namespace velmora::platform
