// Opening web addresses in the user's browser, and documents with the desktop's opener.
#pragma once

#include <string>

namespace velmora::platform {

// Starts the desktop's opener for an http, https or mailto address (UTF-8), without a
// shell and without waiting. Returns true on failure (another scheme included).
bool openUrl(const std::string& url);

// Opens a document or starts a program (UTF-8 path): an executable file is started
// with the words of options as its arguments, anything else goes to the desktop's
// opener. No shell is involved. With wait the call returns when the process has ended.
// Returns true on failure.
bool openDocument(const std::string& file, const std::string& options, bool wait);

}  // namespace velmora::platform
