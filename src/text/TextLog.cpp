// The text subsystem's log sink.
#include "text/TextLog.h"

#include <cstdio>

namespace velmora {

namespace {

TextLogSink& currentSink() {
  // A function-local static is built on its first use, so the sink exists whichever static code
  // logs first.
  static TextLogSink sink;
  return sink;
}

}  // namespace

TextLogSink setTextLogSink(TextLogSink sink) {
  TextLogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

void textLog(int level, const std::string& message) {
  if (currentSink()) {
    currentSink()(level, message);
    return;
  }
  // Level 1 and any lower level print as "error"; every higher level prints as "warning".
  std::fprintf(stderr, "velmora: %s: %s\n", level <= 1 ? "error" : "warning", message.c_str());
}

}  // namespace velmora
