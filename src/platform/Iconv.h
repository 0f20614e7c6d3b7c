// Character-set conversion through iconv. Encoding names are iconv's ("CP932",
// "EUC-JP", "ISO-2022-JP", "UTF-8", "UTF-16LE").
#pragma once

#include <string>

namespace velmora::platform {

// Converts text; bytes that cannot be converted are skipped. Returns true on failure
// (unknown encoding), leaving out empty.
bool iconvConvert(const std::string& text, const char* from, const char* to, std::string& out);

}  // namespace velmora::platform
