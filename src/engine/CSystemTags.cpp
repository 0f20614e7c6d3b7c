// Developer and system tags.
#include "engine/CSystemTags.h"

#include <cstdio>
#include <vector>

#include "engine/CVelmora.h"
#include "file/CPackFile.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "file/FileHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Browser.h"
#include "platform/FileSystem.h"
#include "script/TagParameters.h"

namespace velmora {

void CSystemTags::registerTags(IEventHost& engine) {
  // The same adapter as the mode tags: the handler's bool argument is dropped.
  auto plain = [this](void (CSystemTags::*member)(CScriptBlock&)) {
    return [this, member](CScriptBlock& block, bool) { (this->*member)(block); };
  };
  engine.registerTag("debug", plain(&CSystemTags::debug));
  engine.registerTag("debugprint", plain(&CSystemTags::debugPrint));
  engine.registerTag("debugreload", plain(&CSystemTags::debugReload));
  engine.registerTag("caption", plain(&CSystemTags::caption));
  engine.registerTag("openbrowser", plain(&CSystemTags::openBrowser));
  engine.registerTag("file", plain(&CSystemTags::file));
  engine.registerTag("reset", plain(&CSystemTags::reset));
}

void CSystemTags::debug(CScriptBlock& block) {
  // Each setting changes only when its option is present.
  if (block.has("mode")) m_host.setDebugMode(tagparam::integer(block, "mode"));
  if (block.has("level")) m_host.setDebugLevel(tagparam::integer(block, "level"));
  // The debugger link (mode 2) and the debug server (ports 1024-49151) attach here
  // once the network subsystem exists.
}

void CSystemTags::debugPrint(CScriptBlock& block) {
  // Printed as file(line): data, at the level the tag gives, with the current caret's file name.
  m_host.log(tagparam::integer(block, "level"), "%s(%d): %s", m_host.caret().file.c_str(), block.line(),
             block.get("data").c_str());
}

void CSystemTags::debugReload(CScriptBlock& block) {
  m_host.reloadScripts();
  // Only dialog="0" suppresses the notice; an absent option or any other value shows it.
  if (block.get("dialog") == "0") return;
  m_host.systemUi().showMessage(
      "デバッグ",
      "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\n"
      "スクリプトを編集した場合は、\n実行位置がずれることによって、\n"
      "異常な動作になることがあります。");
}

void CSystemTags::caption(CScriptBlock& block) {
  // The caption text is converted from the script charset to UTF-8 before it reaches the system
  // UI.
  m_host.systemUi().setCaption(convertCharset(block.get("data"), m_host.charset(), CharsetUtf8));
}

void CSystemTags::openBrowser(CScriptBlock& block) {
  if (platform::openUrl(convertCharset(block.get("url"), m_host.charset(), CharsetUtf8))) {
    // openUrl reports failure with true, which is logged at level 2.
    m_host.logBlock(2, block, "このアドレスは開けません。");
  }
}

void CSystemTags::file(CScriptBlock& block) {
  const std::string& command = block.get("command");
  if (command == "copy") {
    copyFile(block);
  } else if (command == "delete") {
    // An empty target deletes nothing; unknown commands are ignored without a log line.
    if (!block.get("target").empty()) removeFile(block.get("target"), m_host.charset());
  } else if (command == "clear_cache") {
    CPackFile::clearCache();
  }
}

void CSystemTags::copyFile(CScriptBlock& block) {
  CVelmoraPackFile source;
  source.setCharset(m_host.charset());
  // open returns true on failure, so an empty src and an unopenable one get the same log line;
  // below, a loose source (no archive name) that is the dst file itself ends the tag without
  // copying.
  if (block.get("src").empty() || source.open(block.get("src").c_str())) {
    m_host.logBlock(1, block, "ファイルが見つかりません。");
    return;
  }
  // Creating the target would empty a loose source that is the target itself.
  if (source.archiveName().empty() && platform::isSameFile(source.name(), block.get("dst"), m_host.charset()))
    return;
  // The copy replaces the target only once it is complete: a full disk or a read
  // error leaves the old target as it was.
  const std::string target =
      block.get("dst").empty()
          ? std::string()
          : platform::resolvePath(createParentFolders(block.get("dst"), m_host.charset()), m_host.charset());
  platform::AtomicFile out;
  // The target is dst with its parent folders created first, then resolved; an empty dst leaves it
  // empty and takes this error path, as does a failing begin.
  if (target.empty() || out.begin(target)) {
    m_host.logBlock(1, block, "書き込み先ファイルが作成できません。(%s)", out.error().c_str());
    return;
  }
  std::vector<char> piece(kCopyPieceBytes);
  for (;;) {
    // Pieces of kCopyPieceBytes (1 MiB) are copied until read gives zero or less or a write fails.
    const int count = source.read(piece.data(), kCopyPieceBytes);
    if (count <= 0 || out.write(piece.data(), static_cast<std::size_t>(count))) break;
  }
  // Only commit puts the copy in place; its failure is logged with the AtomicFile's error text.
  if (out.commit()) m_host.logBlock(1, block, "ファイルのコピーに失敗しました。(%s)", out.error().c_str());
}

void CSystemTags::reset(CScriptBlock&) {
  m_host.reset();
}

}  // namespace velmora
