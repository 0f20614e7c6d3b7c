// iconv adapter: converts in one pass through a fixed buffer, stepping over input that
// does not convert, then flushes the converter's shift state.
#include "platform/Iconv.h"

#include <iconv.h>

#include <cerrno>

namespace velmora::platform {

namespace {
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

// Runs one iconv call into the buffer and appends what it produced.
std::size_t convertChunk(iconv_t converter, char** in, std::size_t* inLeft, std::string& out) {
  char buffer[4096];
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  const std::size_t result = iconv(converter, in, inLeft, &outPtr, &outLeft);
  const int error = errno;
  out.append(buffer, sizeof buffer - outLeft);
  errno = error;
  return result;
}
}  // namespace

bool iconvConvert(const std::string& text, const char* from, const char* to, std::string& out,
                  const InvalidInputSkip& skip) {
  out.clear();
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return true;
  std::string input = text;
  char* in = input.data();
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    if (convertChunk(converter, &in, &inLeft, out) != kFailed || errno == E2BIG) continue;
    // Invalid, incomplete or unmappable input: step over it and go on.
    std::size_t step = skip ? skip(in, inLeft) : 1;
    if (step == 0) step = 1;
    if (step > inLeft) step = inLeft;
    in += step;
    inLeft -= step;
  }
  while (convertChunk(converter, nullptr, nullptr, out) == kFailed && errno == E2BIG) {
  }
  iconv_close(converter);
  return false;
}

}  // namespace velmora::platform
