// Fuzz target: INI parsing under each charset's lead-byte test, and the getters.
#include <cstddef>
#include <cstdint>

#include "file/CIni.h"
#include "file/Charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  // A fresh CIni per charset parses the same bytes under each charset's lead-byte test.
  for (int charset : {velmora::CharsetShiftJis, velmora::CharsetEucJp, velmora::CharsetUtf8}) {
    velmora::CIni ini(charset);
    ini.parse(text, size);
    // Every key found is read back through getInt and getBool with defaults 0 and false, and its
    // value is trimmed. The results are thrown away.
    for (const auto& section : ini.sections()) {
      for (const auto& entry : section.second) {
        ini.getInt(section.first, entry.first, 0);
        ini.getBool(section.first, entry.first, false);
        velmora::CIni::trim(entry.second);
      }
    }
  }
  return 0;
}
