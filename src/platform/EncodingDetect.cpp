// uchardet adapter. Shift_JIS is reported as code page 932, its superset, so that
// vendor characters in the sample still convert.
#include "platform/EncodingDetect.h"

#include <uchardet.h>

#include <cctype>

namespace velmora::platform {

std::string detectEncoding(const char* data, std::size_t size) {
  uchardet_t detector = uchardet_new();
  if (detector == nullptr) return std::string();
  std::string name;
  if (uchardet_handle_data(detector, data, size) == 0) {
    uchardet_data_end(detector);
    const char* charset = uchardet_get_charset(detector);
    if (charset != nullptr) name = charset;
  }
  uchardet_delete(detector);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "SHIFT_JIS" || name == "SJIS" || name == "WINDOWS-31J") return "CP932";
  return name;
}

}  // namespace velmora::platform
