// Fuzzes the scenario text parser. The first byte picks the charset (bit 0: UTF-8 or
// Shift_JIS), whether "tag.ini" exists (bit 1) and whether letter line tags start on
// (bit 2); the rest is the script. Jump targets must always lie inside the block list.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "file/Charset.h"
#include "script/CVelmoraParser.h"

namespace {
std::shared_ptr<const velmora::CIni> tagDefinitions(int charset) {
  auto ini = std::make_shared<velmora::CIni>(charset);
  ini->parse("[wait]\n0=time\n1=mode\n[ch]\n0=text\n[&linetag]\n0=allow\n1=prefix\n");
  return ini;
}

void checkJumpTargets(const velmora::CVelmoraParser& parser) {
  const auto& blocks = parser.blocks();
  for (const auto& block : blocks) {
    if (!block.has(velmora::CScriptBlock::kIndexParam)) continue;
    const long target = std::strtol(block.get(velmora::CScriptBlock::kIndexParam).c_str(), nullptr, 10);
    if (target < 0 || static_cast<std::size_t>(target) > blocks.size()) std::abort();
  }
  for (const auto& [name, index] : parser.labels())
    if (index < 0 || static_cast<std::size_t>(index) > blocks.size()) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int flags = data[0];
  const int charset = (flags & 1) != 0 ? velmora::CharsetShiftJis : velmora::CharsetUtf8;
  velmora::CVelmoraParser parser((flags & 2) != 0 ? tagDefinitions(charset) : nullptr);
  parser.setCharset(charset);
  parser.setLetterLineTags((flags & 4) == 0);
  parser.setText(reinterpret_cast<const char*>(data + 1), size - 1);
  parser.parse();
  checkJumpTargets(parser);
  return 0;
}
