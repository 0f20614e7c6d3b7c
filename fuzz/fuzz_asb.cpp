// Fuzzes the pre-compiled script reader: the input follows an "ASB" header, so every
// input reaches the record reader. Counts and lengths are hostile by construction.
#include <cstdint>
#include <string>

#include "script/CVelmoraParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script("ASB0\0", 5);
  script.append(reinterpret_cast<const char*>(data), size);
  velmora::CVelmoraParser parser(nullptr);
  parser.setText(script);
  parser.parse();
  return 0;
}
