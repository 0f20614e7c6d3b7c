// Character-set conversion through iconv. Encoding names are iconv's ("CP932",
// "EUC-JP", "ISO-2022-JP", "UTF-8", "UTF-16LE").
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace velmora::platform {

// Given the unconvertible input at `at` with `left` bytes remaining, returns how many
// bytes to step over (at least 1; clamped to left).
using InvalidInputSkip = std::function<std::size_t(const char* at, std::size_t left)>;

// Converts text; input that is invalid or has no counterpart in the target is stepped
// over (one byte, or what skip says) and the rest converts. Stateful targets such as
// ISO-2022-JP are returned to their initial state at the end. Returns true on failure
// (unknown encoding), leaving out empty.
bool iconvConvert(const std::string& text, const char* from, const char* to, std::string& out,
                  const InvalidInputSkip& skip = nullptr);

}  // namespace velmora::platform
