// Fuzzes the var tag's text functions: the input's first byte picks the function and
// the charset, the rest is split at the first NUL byte into "source" and a second
// parameter (delimiter, string, key or position).
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "file/Charset.h"
#include "script/CVarTag.h"
#include "script/CVelmoraVariables.h"

namespace {

// Host for the var tag. Block logging is discarded, and the charset given at construction serves
// both the variable store and charset().
class CFuzzHost : public velmora::IVarTagHost {
 public:
  explicit CFuzzHost(int charset) : m_variables(charset), m_charset(charset) {}
  velmora::CVelmoraVariables& variables() override { return m_variables; }
  void logBlock(int, const velmora::CScriptBlock&, const std::string&) override {}
  int charset() const override { return m_charset; }
  std::mt19937& randomGenerator() override { return m_random; }

 private:
  velmora::CVelmoraVariables m_variables;
  int m_charset;
  std::mt19937 m_random;
};

// Pairs a value for the "system" parameter with the name of the parameter that receives the input
// after its first NUL byte.
struct Function {
  const char* system;
  const char* second;
};

// Some systems appear twice with a different second parameter, so explode is driven once through
// "delimiter" and once through "escape".
const Function kFunctions[] = {
    {"length", "mode"},
    {"find", "string"},
    {"substr", "position"},
    {"explode", "delimiter"},
    {"explode", "escape"},
    {"convert_encoding", "from"},
    {"to_utf8", "x"},
    {"to_sjis", "x"},
    {"character_reference_to_utf8", "x"},
    {"url_encode", "x"},
    {"url_decode", "x"},
    {"base64_encode", "x"},
    {"hmac_sha1_base64", "key"},
    {"implode", "delimiter"},
    {"random", "max"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int charsets[] = {velmora::CharsetShiftJis, velmora::CharsetEucJp, velmora::CharsetUtf8};
  const std::size_t count = sizeof kFunctions / sizeof kFunctions[0];
  // The first byte picks both the function and the charset. For example, byte 200 with 15
  // functions gives 200 % 15 = 5, which is convert_encoding, and (200 / 15) % 3 = 13 % 3 = 1,
  // which is EUC-JP.
  const Function& function = kFunctions[data[0] % count];
  CFuzzHost host(charsets[(data[0] / count) % 3]);
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // Without a NUL, split is npos. substr(0, npos) then takes all of rest as "source", and the
  // second parameter is never set.
  const std::size_t split = rest.find('\0');
  velmora::CScriptBlock block("var", 1);
  block.set("system", function.system);
  block.set("name", "r");
  block.set("source", rest.substr(0, split));
  block.set("to", "utf8");
  block.set("min", "0");
  if (split != std::string::npos) block.set(function.second, rest.substr(split + 1));
  host.variables().setString("r", "0");
  host.variables().setString("r.size", rest.substr(0, 3));
  host.variables().setString("source.size", rest.substr(0, 3));
  velmora::CVarTag().execute(block, host);
  return 0;
}
