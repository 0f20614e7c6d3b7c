// CModeTags: the tags that switch the reading modes and their settings: automode,
// skip, read tracking, hiding, the right-click script, the avoid mode, the autosave
// mode and "exec" (mode changes requested by a script, then one frame of waiting).
#pragma once

namespace velmora {

class CScriptBlock;
class IEventHost;
class IScriptHost;

class CModeTags {
 public:
  explicit CModeTags(IScriptHost& host) : m_host(host) {}
  void registerTags(IEventHost& engine);

  void automode(CScriptBlock& block);
  void skip(CScriptBlock& block);
  void alreadyRead(CScriptBlock& block);
  void hide(CScriptBlock& block);
  void rclick(CScriptBlock& block);
  void avoid(CScriptBlock& block);
  void autosave(CScriptBlock& block);
  void exec(CScriptBlock& block);

 private:
  IScriptHost& m_host;
};

}  // namespace velmora
