// The log of the text subsystem: fonts and the glyph cache report bad input (a missing
// face, a damaged cache folder) here. The engine routes it into its own log; until then
// lines go to standard error.
#pragma once

#include <functional>
#include <string>

namespace velmora {

// level: 1 error, 2 warning (the engine's log levels). message is UTF-8.
using TextLogSink = std::function<void(int level, const std::string& message)>;

// Replaces the sink; an empty sink restores standard error. Returns the previous one.
TextLogSink setTextLogSink(TextLogSink sink);
void textLog(int level, const std::string& message);

}  // namespace velmora
