// Fuzzes the timed input script of headless runs: parsing, then playing the first
// frames into a scripted source, so frame numbers and key codes from the file are
// exercised against the input state tables.
#include <cstdint>
#include <memory>
#include <string>

#include "input/CInputScript.h"
#include "input/CScriptedInputSource.h"
#include "input/CVelmoraInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::CInputScript script;
  if (!script.parse(std::string(reinterpret_cast<const char*>(data), size)).empty()) return 0;
  auto source = std::make_shared<velmora::CScriptedInputSource>();
  velmora::CVelmoraInput input(source);
  for (int frame = 0; frame < 16; ++frame) {
    script.apply(frame, *source, input);
    input.update(frame * 16);
  }
  return 0;
}
