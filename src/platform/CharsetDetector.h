// Character-set detection through uchardet.
#pragma once

#include <cstddef>
#include <string>

namespace velmora::platform {

// The detector's name for the encoding of the bytes ("UTF-8", "SHIFT_JIS", "EUC-JP",
// "ISO-2022-JP", "ASCII", ...), upper-cased; "" when it cannot tell.
std::string detectEncodingName(const char* bytes, std::size_t size);

}  // namespace velmora::platform
