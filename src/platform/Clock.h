// The millisecond clock (monotonic, wraps after 49 days like any 32-bit tick count)
// and sleeping with millisecond resolution.
#pragma once

#include <cstdint>

namespace velmora::platform {

std::uint32_t milliseconds();
void sleepMilliseconds(std::uint32_t milliseconds);

}  // namespace velmora::platform
