// uchardet adapter: one detector per call, so callers on any thread may use it.
#include "platform/CharsetDetector.h"

#include <uchardet.h>

namespace velmora::platform {

std::string detectEncodingName(const char* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0) return "";
  uchardet_t detector = uchardet_new();
  if (detector == nullptr) return "";
  std::string name;
  if (uchardet_handle_data(detector, bytes, size) == 0) {
    uchardet_data_end(detector);
    const char* found = uchardet_get_charset(detector);
    if (found != nullptr) name = found;
  }
  uchardet_delete(detector);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

}  // namespace velmora::platform
