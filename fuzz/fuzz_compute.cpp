// Fuzzes expression evaluation: the input's first byte picks the charset, the rest is
// the expression, evaluated twice over a small store (the second run sees the
// variables the first one created).
#include <cstddef>
#include <cstdint>
#include <string>

#include "file/Charset.h"
#include "script/CVelmoraVariables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int charsets[] = {velmora::CharsetShiftJis, velmora::CharsetEucJp, velmora::CharsetUtf8};
  velmora::CVelmoraVariables variables(charsets[data[0] % 3]);
  variables.addQuote('\'');
  variables.setInt("x", 5);
  variables.setString("s", "text");
  variables.pushFrame();
  variables.topFrame()->setString("p", "-7");
  const std::string expression(reinterpret_cast<const char*>(data + 1), size - 1);
  velmora::CVariant result;
  if (!variables.compute(expression, result)) (void)result.getString();
  (void)variables.compute(expression);
  return 0;
}
