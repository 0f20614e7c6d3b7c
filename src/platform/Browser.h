// Opening web addresses in the user's browser.
#pragma once

#include <string>

namespace velmora::platform {

// Starts the desktop's opener for an http, https or mailto address (UTF-8), without a
// shell and without waiting. Returns true on failure (another scheme included).
bool openUrl(const std::string& url);

}  // namespace velmora::platform
