// CSystemTags: the developer and operating-system tags: debug settings and output,
// script reloading, the window caption, the browser, file copy and delete, and reset.
#pragma once

namespace velmora {

class CScriptBlock;
class IEventHost;
class IScriptHost;

class CSystemTags {
 public:
  explicit CSystemTags(IScriptHost& host) : m_host(host) {}
  void registerTags(IEventHost& engine);

  void debug(CScriptBlock& block);
  void debugPrint(CScriptBlock& block);
  void debugReload(CScriptBlock& block);
  void caption(CScriptBlock& block);
  void openBrowser(CScriptBlock& block);
  void file(CScriptBlock& block);
  void reset(CScriptBlock& block);

  static constexpr unsigned kCopyPieceBytes = 1048576;

 private:
  void copyFile(CScriptBlock& block);

  IScriptHost& m_host;
};

}  // namespace velmora
