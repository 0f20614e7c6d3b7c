// Character-encoding detection of a byte sample through uchardet.
#pragma once

#include <cstddef>
#include <string>

namespace velmora::platform {

// The iconv name of the sample's most likely encoding ("CP932" for Shift_JIS text,
// "EUC-JP", "ISO-2022-JP", "UTF-8", "ASCII"...), or "" when nothing was recognised.
std::string detectEncoding(const char* data, std::size_t size);

}  // namespace velmora::platform
