// The engine chunk's fields. Carets: 1 file, 2 index, 3 status to restore, 4 previous
// status, 5 injected blocks, 6 the block executed last. Settings are one nested object.
#include "engine/CEngineSaveChunk.h"

#include "engine/CVelmora.h"
#include "save/CSerializer.h"

namespace velmora {

namespace {

// A caret as saved. The status a load restores: a caret waiting on a timed or source
// wait resumes running (the wait itself is not saved); a status above the page stop
// (hidden, backlog, video...) belongs to the moment and gives way to the one before it.
class CSavedCaret : public ISerializable {
 public:
  CCaret caret;

  CSavedCaret() = default;
  explicit CSavedCaret(CCaret from) : caret(std::move(from)) {}

  void serialize(CSerializer& serializer) const override {
    int status = caret.status;
    int previous = caret.previousStatus;
    // For example, a caret waiting on a sound is saved with status 0 and its waiting status as
    // previous, so a load resumes running instead of waiting.
    if (caret.anyWaitFlag() || !caret.waits.empty()) {
      previous = status;
      status = 0;
    } else if (status > IScriptHost::STATUS_PAGE_STOP && status != IScriptHost::STATUS_WAIT) {
      status = previous;
    }
    CSerializer::CFieldWriter writer(serializer);
    writer(1, caret.file);
    writer(2, static_cast<std::int32_t>(caret.index));
    writer(3, static_cast<std::int32_t>(status));
    writer(4, static_cast<std::int32_t>(previous));
    // The injected blocks are copied into a vector for writing and assigned back from one on
    // reading.
    writer(5, std::vector<CScriptBlock>(caret.injected.begin(), caret.injected.end()));
    writer(6, caret.savedBlock);
  }
  void deserialize(CSerializer& serializer) override {
    CSerializer::CFieldReader reader(serializer);
    std::int32_t index = 0, status = 0, previous = 0;
    std::vector<CScriptBlock> injected;
    reader(1, caret.file);
    reader(2, index);
    reader(3, status);
    reader(4, previous);
    reader(5, injected);
    reader(6, caret.savedBlock);
    caret.index = index;
    // A wait or a status that cannot be resumed from a save runs on instead.
    caret.status = status >= 0 && status <= IScriptHost::STATUS_PAGE_STOP ? status : 0;
    caret.previousStatus = previous >= 0 && previous <= IScriptHost::STATUS_EXIT ? previous : 0;
    caret.injected.assign(injected.begin(), injected.end());
  }
};

class CSavedSettings : public ISerializable {
 public:
  CScriptSettings settings;

  template <class Visitor>
  static void fields(Visitor& visit, CScriptSettings& s) {
    visit(1, s.automodeAllowed);
    visit(2, s.automodeStopsByClick);
    visit(3, s.automodeStopsByStop);
    visit(4, s.automodeSyncChannels);
    visit(5, s.automodeIconLayer);
    visit(6, s.skipAllowed);
    visit(7, s.skipUnread);
    visit(8, s.readTracking);
    visit(9, s.hideEnabled);
    visit(10, s.hiddenOnHide);
    visit(11, s.backlogEnabled);
    visit(12, s.rclickEnabled);
    visit(13, s.rclickScript);
    visit(14, s.avoidPicture);
    visit(15, s.avoidWindowButton);
    visit(16, s.autosaveMode);
  }
  void serialize(CSerializer& serializer) const override {
    CSerializer::CFieldWriter writer(serializer);
    // The const_cast is needed because the writer and the reader share one visitor template, and
    // the reader requires mutable references.
    fields(writer, const_cast<CScriptSettings&>(settings));
  }
  void deserialize(CSerializer& serializer) override {
    CSerializer::CFieldReader reader(serializer);
    fields(reader, settings);
  }
};

// Ints travel as 32-bit values whatever the member's type.
template <class Visit>
void visitInt(Visit& visit, std::uint32_t id, int& value) {
  // The value is widened to 32 bits for the visitor and copied back into value afterwards.
  std::int32_t wide = value;
  visit(id, wide);
  value = wide;
}

}  // namespace

void CEngineSaveChunk::writeState(CSerializer& out, const TState& state) {
  CSerializer::CFieldWriter writer(out);
  writer(1, CSavedCaret(state.caret));
  std::vector<CSavedCaret> stack;
  for (const CCaret& caret : state.callStack) stack.emplace_back(caret);
  // The call stack is written directly with field and put rather than through the writer, and it
  // is read back with select and get.
  out.field(2);
  out.put(stack);
  writer(3, state.automode);
  writer(4, state.commandSkip);
  CSavedSettings settings;
  settings.settings = state.settings;
  writer(5, settings);
  writer(6, state.macroFiles);
  writer(7, state.handlers);
  std::vector<std::string> buttons;
  std::vector<CScriptBlock> buttonBlocks;
  for (const auto& [button, block] : state.buttonHandlers) {
    // Button numbers are saved as decimal strings in a list parallel to their blocks; reading
    // pairs the two lists by position.
    buttons.push_back(std::to_string(button));
    buttonBlocks.push_back(block);
  }
  writer(8, buttons);
  writer(9, buttonBlocks);
  writer(10, state.rightClickActive);
  writer(11, static_cast<std::int32_t>(state.rightClickDepth));
}

bool CEngineSaveChunk::readState(CSerializer& in, TState& state) {
  CSerializer::CFieldReader reader(in);
  CSavedCaret caret;
  // The caret is the only field whose absence fails the read; every later field falls back to its
  // default.
  if (reader(1, caret)) return true;
  state.caret = std::move(caret.caret);
  std::vector<CSavedCaret> stack;
  // Like the reader, select reports failure with true, so a missing stack simply stays empty.
  if (!in.select(2)) in.get(stack);
  state.callStack.clear();
  for (CSavedCaret& saved : stack) state.callStack.push_back(std::move(saved.caret));
  reader(3, state.automode);
  reader(4, state.commandSkip);
  CSavedSettings settings;
  reader(5, settings);
  state.settings = settings.settings;
  reader(6, state.macroFiles);
  reader(7, state.handlers);
  std::vector<std::string> buttons;
  std::vector<CScriptBlock> buttonBlocks;
  reader(8, buttons);
  reader(9, buttonBlocks);
  // If the two lists differ in length, the extra entries of the longer one are dropped.
  for (std::size_t i = 0; i < buttons.size() && i < buttonBlocks.size(); ++i)
    state.buttonHandlers[std::atoi(buttons[i].c_str())] = buttonBlocks[i];
  reader(10, state.rightClickActive);
  visitInt(reader, 11, state.rightClickDepth);
  return false;
}

void CEngineSaveChunk::writeSave(CSerializer& out) const {
  writeState(out, m_engine.saveState());
}

bool CEngineSaveChunk::readSave(CSerializer& in, std::uint32_t, std::string& error) {
  TState state;
  if (readState(in, state)) {
    error = "スクリプトの位置が読み込めません。";
    return true;
  }
  // The read state is only stored here as pending; the engine itself is not changed until the
  // state is taken.
  m_pending = std::move(state);
  return false;
}

}  // namespace velmora
