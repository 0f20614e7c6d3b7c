// sigaction handlers that only store the signal number (async-signal-safe); SA_RESETHAND
// puts the default action back, so an impatient second signal still ends the process.
#include "platform/ShutdownSignals.h"

#include <csignal>

namespace velmora::platform {

namespace {
volatile std::sig_atomic_t g_signal = 0;

void noteSignal(int number) {
  g_signal = number;
}
}  // namespace

void catchShutdownSignals() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int shutdownSignal() {
  return g_signal;
}

}  // namespace velmora::platform
