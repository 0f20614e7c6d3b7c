// The signals by which a user or the desktop asks a program to end (SIGTERM, SIGINT).
// They are caught and only noted, so that the main loop ends the game through the same
// orderly shutdown as the window's close button; a second one ends the process at once.
#pragma once

namespace velmora::platform {

// Installs the handlers; calling it again changes nothing.
void catchShutdownSignals();

// The shutdown signal received so far, or 0.
int shutdownSignal();

}  // namespace velmora::platform
