// The "ime" and "dialog" tags and their entries.
#include "engine/CTextEntryTags.h"

#include <algorithm>

#include "engine/ITextEntryView.h"
#include "file/Charset.h"
#include "input/CVelmoraInput.h"
#include "input/CVelmoraTouch.h"
#include "script/CScriptBlock.h"
#include "script/IEventHost.h"
#include "script/IRoleInput.h"
#include "script/IScriptHost.h"
#include "script/IScriptVariables.h"
#include "script/TagParameters.h"

namespace velmora {

namespace {
// Counts auto-repeat too, so a held Backspace or arrow keeps acting; pressed below counts only the
// first frame.
bool pushed(const CVelmoraInput& keys, int code) {
  const int state = keys.codeState(code);
  return state == KEY_STATE_PRESSED || state == KEY_STATE_REPEATED;
}

bool pressed(const CVelmoraInput& keys, int code) {
  return keys.codeState(code) == KEY_STATE_PRESSED;
}

// For modifiers such as Ctrl, which only need to be down.
bool held(const CVelmoraInput& keys, int code) {
  const int state = keys.codeState(code);
  return state == KEY_STATE_PRESSED || state == KEY_STATE_HELD || state == KEY_STATE_REPEATED;
}

// A dialog's message lines: split at line breaks, written either as the character or
// as the two characters "\n".
std::vector<std::string> splitLines(const std::string& utf8) {
  // Starts with one empty line, so an empty message still gives one line. "a\nb" and "a\\nb" both
  // give {"a", "b"}, carriage returns are dropped and a trailing break adds an empty line.
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    if (utf8[at] == '\n' || (utf8[at] == '\\' && at + 1 < utf8.size() && utf8[at + 1] == 'n')) {
      // Skips the 'n' of the two-character form.
      if (utf8[at] == '\\') ++at;
      lines.emplace_back();
    } else if (utf8[at] != '\r') {
      lines.back() += utf8[at];
    }
  }
  return lines;
}

// The first count characters of text in charset (all of it when count is 0 or less).
std::string firstCharacters(const std::string& text, int charset, int count) {
  if (count <= 0) return text;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* at = begin;
  // Steps by character length in the given charset, at least one byte each; min keeps the cut
  // inside the text when the last character claims more bytes than remain.
  for (int i = 0; i < count && at < end; ++i)
    at += std::max<std::size_t>(characterLength(charset, at, end), 1);
  return std::string(begin, std::min(at, end));
}
}  // namespace

CTextEntryTags::CTextEntryTags(IScriptHost& host, IRoleInput& input, std::unique_ptr<ITextEntryView> view,
                               MessageBox messageBox)
    : m_host(host), m_input(input), m_view(std::move(view)), m_messageBox(std::move(messageBox)) {}

CTextEntryTags::~CTextEntryTags() {
  close();
}

void CTextEntryTags::registerTags(IEventHost& engine) {
  // The tags ignore the handler's bool argument.
  engine.registerTag("ime", [this](CScriptBlock& block, bool) { ime(block); });
  engine.registerTag("dialog", [this](CScriptBlock& block, bool) { dialog(block); });
}

std::string CTextEntryTags::toEngine(const std::string& utf8) const {
  return convertCharset(utf8, CharsetUtf8, m_host.charset());
}

std::string CTextEntryTags::toUtf8(const std::string& text) const {
  return convertCharset(text, m_host.charset(), CharsetUtf8);
}

void CTextEntryTags::ime(CScriptBlock& block) {
  // All parameters are read before begin, which closes any entry already open.
  m_varname = block.get("varname", "");
  const bool field = block.get("type", "") == "field";
  m_left = tagparam::integer(block, "left");
  m_top = tagparam::integer(block, "top");
  m_width = tagparam::integer(block, "width");
  m_height = tagparam::integer(block, "height");
  begin(field ? FIELD : INLINE, toUtf8(block.get("default", "")));
  // STATUS_WAIT holds the script until finishEntry restores the previous status.
  m_host.setStatus(IScriptHost::STATUS_WAIT);
  // The variable follows the text from the start.
  if (!m_varname.empty()) m_host.variables().setString(m_varname, toEngine(m_entry.text()));
}

void CTextEntryTags::dialog(CScriptBlock& block) {
  // While debug skipping the dialog is not opened and none of its variables change.
  if (m_host.debugSkipping()) return;
  m_title = toUtf8(block.get("title", ""));
  m_message = toUtf8(block.get("message", ""));
  // A Cancel button exists only when varname is given; that variable later receives 1 for OK and 0
  // for Cancel.
  m_withCancel = block.has("varname");
  m_dialogVarname = block.get("varname", "");
  m_textLine = block.has("textfield");
  m_textfield = block.get("textfield", "");
  m_textfieldSize = tagparam::integer(block, "textfieldsize");
  // Key state is cleared and touch turned off for the dialog's duration; finishDialog turns touch
  // back on.
  if (CVelmoraInput* keys = m_input.keyState()) keys->reset();
  if (CVelmoraTouch* touch = m_input.touch()) touch->setDisabled(true);
  m_host.setStatus(IScriptHost::STATUS_DIALOG);
  // A system box answering 0 or 1 settles the dialog at once. m_mode is set first so that close,
  // inside finishDialog, runs its restoring steps although nothing was drawn.
  if (!m_textLine && m_messageBox) {
    const int answer = m_messageBox(m_title, m_message, m_withCancel);
    if (answer >= 0) {
      m_mode = DIALOG;
      finishDialog(answer == 1);
      return;
    }
  }
  // With a textfield the message becomes the input line's starting text.
  begin(DIALOG, m_textLine ? m_message : "");
  // Focus 0 is the input line, 1 is OK and 2 is Cancel.
  m_focus = m_textLine ? 0 : 1;
}

void CTextEntryTags::begin(Mode mode, const std::string& defaultText) {
  // Closing first restores the previous entry's mute state, so m_wasMuted below records the state
  // from before any entry.
  close();
  m_mode = mode;
  m_entry.setText(defaultText);
  // Truncated to 32 bits; the unsigned subtraction in the delay checks stays correct when the
  // value wraps.
  m_openedAt = static_cast<std::uint32_t>(m_host.now());
  if (CVelmoraInput* keys = m_input.keyState()) {
    m_wasMuted = keys->muted();
    keys->setMuted(true);
  }
  // Forces the first draw.
  m_dirty = true;
  redraw();
}

void CTextEntryTags::close() {
  // The NONE guard makes close a no-op when repeated by the destructor, reset or begin.
  if (m_mode == NONE) return;
  m_mode = NONE;
  if (m_view) m_view->hide();
  if (IInputSource* source = m_input.source()) source->stopTextInput();
  if (CVelmoraInput* keys = m_input.keyState()) keys->setMuted(m_wasMuted);
  if (CVelmoraTouch* touch = m_input.touch()) touch->setDisabled(false);
  // The text is cleared so the next entry starts empty.
  m_entry = CTextEntry();
}

void CTextEntryTags::takeTextEvents() {
  for (const TTextEvent& event : m_input.textEvents()) {
    // A plain message dialog drains the text events and ignores them.
    if (m_mode == DIALOG && !m_textLine) continue;
    if (event.kind == TTextEvent::COMMIT)
      m_entry.commit(event.text);
    else
      m_entry.compose(event.text, event.caret);
    m_dirty = true;
  }
}

void CTextEntryTags::update(std::uint32_t) {
  if (m_mode == NONE) return;
  takeTextEvents();
  CVelmoraInput* keys = m_input.keyState();
  if (keys != nullptr) {
    if (m_mode == DIALOG)
      handleDialogInput(*keys);
    else
      handleEditingKeys(*keys);
  }
  // A key handler may have ended the entry; nothing more is written or drawn then.
  if (m_mode == NONE) return;
  // Only "ime" entries update their variable while typing; dialogs write theirs on finish.
  if (m_dirty && !m_varname.empty() && m_mode != DIALOG)
    m_host.variables().setString(m_varname, toEngine(m_entry.text()));
  redraw();
}

// The in-game entry knows Backspace and Enter; a field (and a dialog's input line) also
// moves its caret, deletes forwards and pastes with Ctrl+V.
void CTextEntryTags::handleEditingKeys(CVelmoraInput& keys) {
  // While a composition is open its keys belong to the input method.
  if (m_entry.compositionOpen()) return;  // its keys are the input method's
  const bool fieldKeys = m_mode != INLINE;
  static const struct {
    int code;
    CTextEntry::Key key;
    bool fieldOnly;
  } kKeys[] = {
      {KEY_BACK, CTextEntry::BACKSPACE, false}, {KEY_DELETE, CTextEntry::DELETE, true},
      {KEY_LEFT, CTextEntry::LEFT, true},       {KEY_RIGHT, CTextEntry::RIGHT, true},
      {KEY_HOME, CTextEntry::HOME, true},       {KEY_END, CTextEntry::END, true},
  };
  // A key marks a redraw only when press reports that the entry changed.
  for (const auto& binding : kKeys)
    if ((fieldKeys || !binding.fieldOnly) && pushed(keys, binding.code) && m_entry.press(binding.key))
      m_dirty = true;
  // Ctrl+V adds the clipboard text through the same commit path as text from the input method.
  if (fieldKeys && held(keys, KEY_CONTROL) && pushed(keys, KEY_V)) {
    if (IInputSource* source = m_input.source()) m_entry.commit(source->clipboardText());
    m_dirty = true;
  }
  // A dialog's Enter is handled by handleDialogInput.
  if (m_mode == DIALOG) return;
  if (!pressed(keys, KEY_RETURN)) return;
  const auto elapsed = static_cast<std::uint32_t>(m_host.now()) - m_openedAt;
  // A field ignores Enter for 1000 ms after opening; the inline entry accepts it at once.
  if (m_mode == FIELD && elapsed <= kFieldCommitDelay) return;
  finishEntry();
}

void CTextEntryTags::handleDialogInput(CVelmoraInput& keys) {
  // Editing keys reach the input line only while it has focus.
  if (m_textLine && m_focus == 0) handleEditingKeys(keys);
  if (m_entry.compositionOpen()) return;
  // Tab cycles the focus stops; without an input line stop 0 is skipped, so with Cancel the cycle
  // runs 1, 2, 1.
  if (pressed(keys, KEY_TAB)) {
    const int stops = m_withCancel ? 3 : 2;
    m_focus = (m_focus + 1) % stops;
    if (!m_textLine && m_focus == 0) m_focus = 1;
    m_dirty = true;
  }
  const auto elapsed = static_cast<std::uint32_t>(m_host.now()) - m_openedAt;
  // Tab still works during the delay, but Enter, Escape and clicks do not.
  if (elapsed <= kDialogButtonDelay) return;
  const TDialogButtons buttons = m_view ? m_view->dialogButtons() : TDialogButtons();
  const TPoint<float> pointer = keys.getMousePoint();
  auto clicked = [&](const TRect<int>& rect) {
    return pressed(keys, KEY_LBUTTON) && pointer.x >= rect.left && pointer.x <= rect.right &&
           pointer.y >= rect.top && pointer.y <= rect.bottom;
  };
  // Enter confirms unless Cancel has focus, so Enter on the input line counts as OK.
  if (pressed(keys, KEY_RETURN)) return finishDialog(m_focus != 2);
  // Without a Cancel button Escape counts as OK.
  if (pressed(keys, KEY_ESCAPE)) return finishDialog(!m_withCancel);
  if (clicked(buttons.ok)) return finishDialog(true);
  if (m_withCancel && clicked(buttons.cancel)) return finishDialog(false);
}

void CTextEntryTags::finishEntry() {
  // Written before close, which clears the entry.
  if (!m_varname.empty()) m_host.variables().setString(m_varname, toEngine(m_entry.text()));
  close();
  m_host.restoreStatus();
}

void CTextEntryTags::finishDialog(bool ok) {
  // The text is copied before close clears the entry.
  const std::string text = m_entry.text();
  close();
  if (!m_dialogVarname.empty()) m_host.variables().setInt(m_dialogVarname, ok ? 1 : 0);
  if (m_textLine && !m_textfield.empty())
    m_host.variables().setString(m_textfield,
                                 firstCharacters(toEngine(text), m_host.charset(), m_textfieldSize));
  if (CVelmoraTouch* touch = m_input.touch()) touch->setDisabled(false);
  m_host.restoreStatus();
}

void CTextEntryTags::redraw() {
  // Draws only after a change, since the painter builds a whole new picture per show.
  if (!m_dirty || !m_view) return;
  m_dirty = false;
  TTextEntryLook look;
  look.kind = m_mode == DIALOG ? TTextEntryLook::DIALOG
                               : (m_mode == FIELD ? TTextEntryLook::FIELD : TTextEntryLook::INLINE);
  look.text = m_entry.text();
  look.caret = m_entry.caret();
  look.composition = m_entry.composition();
  look.compositionCaret = m_entry.compositionCaret();
  // Only fields pass a position; the other entries keep the look's default geometry.
  if (m_mode == FIELD) {
    look.left = m_left;
    look.top = m_top;
    look.width = m_width;
    look.height = m_height;
  }
  look.title = m_title;
  look.messageLines = splitLines(m_message);
  look.textLine = m_textLine;
  look.withCancel = m_withCancel;
  look.focus = m_focus;
  const TRect<int> caret = m_view->show(look);
  IInputSource* source = m_input.source();
  CVelmoraInput* keys = m_input.keyState();
  if (source == nullptr || keys == nullptr) return;
  // A plain message dialog starts no text input.
  if (m_mode == DIALOG && !m_textLine) return;
  // The candidate window follows the caret, in the window's client coordinates.
  const TPoint<int> topLeft = keys->toClientPoint(float(caret.left), float(caret.top));
  // The far corner is taken one past the inclusive right and bottom, and the size is at least 1x1.
  const TPoint<int> bottomRight = keys->toClientPoint(float(caret.right + 1), float(caret.bottom + 1));
  source->startTextInput(topLeft.x, topLeft.y, std::max(1, bottomRight.x - topLeft.x),
                         std::max(1, bottomRight.y - topLeft.y));
}

}  // namespace velmora
