// iconv adapter: converts in one pass, stepping over bytes that do not convert.
#include "platform/Iconv.h"

#include <iconv.h>

#include <cerrno>

namespace velmora::platform {

bool iconvConvert(const std::string& text, const char* from, const char* to, std::string& out) {
  out.clear();
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return true;
  std::string input = text;
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[4096];
  while (true) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(converter, inLeft > 0 ? &in : nullptr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (result != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) continue;
    // An invalid or incomplete sequence: drop one byte and go on.
    if (inLeft == 0) break;
    ++in;
    --inLeft;
  }
  iconv_close(converter);
  return false;
}

}  // namespace velmora::platform
