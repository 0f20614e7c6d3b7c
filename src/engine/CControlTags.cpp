// Control-flow tags.
#include "engine/CControlTags.h"

#include <algorithm>
#include <climits>

#include "engine/CVelmora.h"
#include "platform/NativeLibrary.h"
#include "script/IWaitSource.h"
#include "script/TagParameters.h"

namespace velmora {

namespace {
const char* const kPlaceNotFound = "指定された場所は見つかりません。";
}

void CControlTags::registerTags(IEventHost& engine) {
  // plain adapts a member that takes only the block to the engine's two-argument handler and drops
  // the replaying flag; "tag" is registered separately because it passes that flag on to
  // executeTag.
  auto plain = [this](void (CControlTags::*member)(CScriptBlock&)) {
    return [this, member](CScriptBlock& block, bool) { (this->*member)(block); };
  };
  engine.registerTag("jump", plain(&CControlTags::jump));
  engine.registerTag("call", plain(&CControlTags::call));
  engine.registerTag("return", plain(&CControlTags::returnTag));
  engine.registerTag("exit", plain(&CControlTags::exit));
  // The three share one handler because the parser has already turned each into a condition result
  // and a target block index, so each needs the same jump-if-false step.
  for (const char* name : {"if", "elseif", "loop"}) engine.registerTag(name, plain(&CControlTags::condition));
  engine.registerTag(CScriptBlock::kGotoName, plain(&CControlTags::gotoIndex));
  engine.registerTag("stop", plain(&CControlTags::stop));
  engine.registerTag("wait", plain(&CControlTags::wait));
  engine.registerTag("tag", [this](CScriptBlock& block, bool replaying) { tag(block, replaying); });
  engine.registerTag("macroadd", plain(&CControlTags::macroAdd));
  engine.registerTag("macrodel", plain(&CControlTags::macroDel));
  engine.registerTag("callnative", plain(&CControlTags::callNative));
  // Platform features of other systems, and "lua", whose code ran when its file loaded.
  for (const char* name : {"statusbar", "vibrate", "purchase", "trophy", "lua"}) {
    engine.registerTag(name, [](CScriptBlock&, bool) {});
  }
}

void CControlTags::jump(CScriptBlock& block) {
  // A true result from jumpTo is treated as a failure: it is logged and execution simply goes on
  // with the next block.
  if (m_host.jumpTo(block.get("file"), block.get("label"))) m_host.logBlock(1, block, kPlaceNotFound);
}

void CControlTags::call(CScriptBlock& block) {
  if (m_host.callTo(block.get("file"), block.get("label"))) m_host.logBlock(1, block, kPlaceNotFound);
}

void CControlTags::returnTag(CScriptBlock&) {
  // A true result from returnFrom ends the script just as exit does.
  if (m_host.returnFrom()) m_host.setStatus(IScriptHost::STATUS_EXIT);
}

void CControlTags::exit(CScriptBlock&) {
  m_host.setStatus(IScriptHost::STATUS_EXIT);
}

void CControlTags::continueAt(const CScriptBlock& block) {
  if (!block.has(CScriptBlock::kIndexParam)) {
    // An if or loop never closed: its body runs to the end of the file, so a false
    // condition skips the rest of the file instead of restarting it.
    m_host.logBlock(1, block, "対応する終了タグ (/if, /loop) が見つかりません。ファイルの終わりへ進みます。");
    // INT_MAX puts the caret past every block, so the next step finds the end of the file.
    m_host.caret().index = INT_MAX;
    return;
  }
  // A negative index is held at 0; for example, -3 restarts the file at its first block.
  m_host.caret().index = std::max(0, tagparam::integer(block, CScriptBlock::kIndexParam));
}

void CControlTags::condition(CScriptBlock& block) {
  // Only an estimate of exactly 0 jumps; any other value falls through into the body at the next
  // block.
  if (tagparam::integer(block, "estimate") == 0) continueAt(block);
}

void CControlTags::gotoIndex(CScriptBlock& block) {
  continueAt(block);
}

void CControlTags::stop(CScriptBlock&) {
  // The current message layer's "in" tweens start here once message layers exist.
  m_host.setStatus(IScriptHost::STATUS_PAGE_STOP);
  if (m_host.settings().automodeStopsByStop) m_host.setAutomode(false, true);
}

void CControlTags::wait(CScriptBlock& block) {
  const int input = tagparam::integer(block, "input");
  // An input=2 wait is dropped entirely while skipping, and the status is left unchanged.
  if (input == 2 && m_host.skipping()) return;
  CCaret& caret = m_host.caret();
  if (block.has("se")) {
    // A channel without a sound, or a time wait on a sound that does not play: nothing.
    IWaitSource* sound = m_host.waitSource(CCaret::kSoundWait);
    int startTime = 0;
    if (!sound || !sound->startTime(block.get("se"), startTime)) return;
    if (!block.has("time")) {
      // Without time, the wait lasts as long as the named sound does.
      m_host.beginWait(CCaret::kSoundWait, block.get("se"));
    } else {
      if (startTime == 0) return;
      caret.waitTime = true;
      // The deadline counts from the sound's start time rather than from now, so time on a sound
      // already playing ends that much after it began.
      caret.setDeadline(startTime, tagparam::integer(block, "time"));
    }
  } else if (block.has("video")) {
    m_host.beginWait(CCaret::kVideoWait, block.get("video"));
  } else {
    const int scenario = tagparam::integer(block, "scenario");
    if (scenario == 1) {
      m_host.beginWait(CCaret::kTextWait, "");
    } else if (scenario == 2) {
      // The message layer's second tween.
      m_host.beginWait(CCaret::kTextWait, "second");
    } else {
      caret.waitTime = true;
      caret.setDeadline(m_host.now(), tagparam::integer(block, "time"));
    }
  }
  // The early returns above never get here, so they leave the status alone; input=1 turns the wait
  // into a click wait.
  m_host.setStatus(input == 1 ? IScriptHost::STATUS_CLICK_WAIT : IScriptHost::STATUS_WAIT);
}

std::vector<std::string> CControlTags::splitTagData(const std::string& data) {
  std::vector<std::string> pieces;
  // Empty data yields no pieces, which tag rejects as faulty.
  if (data.empty()) return pieces;
  std::string piece;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // A backslash as the last character has nothing to escape, so it falls through and is kept as
    // is.
    if (data[i] == '\\' && i + 1 < data.size()) {
      piece += data[++i];
    } else if (data[i] == ',') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += data[i];
    }
  }
  // The last piece is always pushed, even when empty: "a," gives {"a", ""}, an even count that tag
  // rejects.
  pieces.push_back(piece);
  return pieces;
}

void CControlTags::tag(CScriptBlock& block, bool replaying) {
  const std::vector<std::string> pieces = splitTagData(block.get("data"));
  // A valid list is a name followed by name-value pairs, so its count is odd: "se,file,a.ogg"
  // gives 3 pieces and builds tag se with file=a.ogg.
  if (pieces.empty() || pieces.size() % 2 == 0) {
    m_host.logBlock(1, block, "パラメータが不正です。");
    return;
  }
  // The built block keeps the line and file of the "tag" tag, so its log messages point back to
  // that tag.
  CScriptBlock built(pieces[0], block.line());
  built.setFile(block.file());
  for (std::size_t i = 1; i + 1 < pieces.size(); i += 2) built.set(pieces[i], pieces[i + 1]);
  m_host.executeTag(built, replaying);
}

void CControlTags::macroAdd(CScriptBlock& block) {
  std::vector<std::string>& files = m_host.macroFiles();
  const std::string& file = block.get("file");
  // A file already in the list is not added a second time.
  if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
}

void CControlTags::macroDel(CScriptBlock& block) {
  std::vector<std::string>& files = m_host.macroFiles();
  // Every entry equal to the file is removed; a file not in the list changes nothing.
  files.erase(std::remove(files.begin(), files.end(), block.get("file")), files.end());
}

void CControlTags::callNative(CScriptBlock& block) {
  const std::string result = platform::callNativeText(block.get("module"), block.get("method"),
                                                      block.get("param"), m_host.charset());
  // The native call runs even without "result"; its text is then discarded.
  if (!block.get("result").empty()) m_host.variables().setString(block.get("result"), result);
}

}  // namespace velmora
