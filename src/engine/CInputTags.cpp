// The input tag family.
#include "engine/CInputTags.h"

#include "file/CIni.h"
#include "file/Charset.h"
#include "script/IEventHost.h"
#include "script/IRoleInput.h"
#include "script/ITagContext.h"

namespace velmora {

void CInputTags::registerTags(IEventHost& engine) {
  engine.registerTag("keyconfig", [this](CScriptBlock& block, bool) { keyconfig(block); });
  engine.registerTag("mouse", [this](CScriptBlock& block, bool) { mouse(block); });
}

void CInputTags::keyconfig(CScriptBlock& block) {
  // The role's codes are replaced by "keys" (decimal, comma-separated); no "keys" leaves
  // the role without codes.
  if (!block.has("role")) {
    m_context.logBlock(1, block, "roleパラメータが必要です。");
    return;
  }
  std::vector<int> codes;
  for (const std::string& key : splitText(m_context.charset(), block.get("keys"), ","))
    if (!CIni::trim(key).empty()) codes.push_back(CIni::parseInt(CIni::trim(key)));
  m_input.configureRole(CIni::parseInt(block.get("role")), codes);
}

void CInputTags::mouse(CScriptBlock& block) {
  for (const char* message : m_input.mouse(block.parameters().toMap()))
    m_context.logBlock(1, block, "%s", message);
}

}  // namespace velmora
