// CInputTags: the input tag family, "keyconfig" (the key codes of a role) and "mouse"
// (the pointer and cursor rules). The work belongs to the input (IRoleInput); a faulty
// tag is logged and changes nothing.
#pragma once

namespace velmora {

class CScriptBlock;
class IEventHost;
class IRoleInput;
class ITagContext;

class CInputTags {
 public:
  CInputTags(ITagContext& context, IRoleInput& input) : m_context(context), m_input(input) {}
  void registerTags(IEventHost& engine);

  void keyconfig(CScriptBlock& block);
  void mouse(CScriptBlock& block);

 private:
  ITagContext& m_context;
  IRoleInput& m_input;
};

}  // namespace velmora
