// CControlTags: the tags that steer execution: jumps, calls and returns, conditions and
// loops (compiled to block indices by the parser), waits, the "tag" tag, the macro file
// list and native calls. They see the engine only through IScriptHost.
#pragma once

#include <string>
#include <vector>

namespace velmora {

class CScriptBlock;
class IEventHost;
class IScriptHost;

class CControlTags {
 public:
  explicit CControlTags(IScriptHost& host) : m_host(host) {}
  void registerTags(IEventHost& engine);

  void jump(CScriptBlock& block);
  void call(CScriptBlock& block);
  void returnTag(CScriptBlock& block);
  void exit(CScriptBlock& block);
  void condition(CScriptBlock& block);
  void gotoIndex(CScriptBlock& block);
  void stop(CScriptBlock& block);
  void wait(CScriptBlock& block);
  void tag(CScriptBlock& block, bool replaying);
  void macroAdd(CScriptBlock& block);
  void macroDel(CScriptBlock& block);
  void callNative(CScriptBlock& block);

  // Splits "name,param,value,..." at unescaped commas; a backslash keeps the next
  // character literally.
  static std::vector<std::string> splitTagData(const std::string& data);

 private:
  void continueAt(const CScriptBlock& block);

  IScriptHost& m_host;
};

}  // namespace velmora
