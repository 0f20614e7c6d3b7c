// CTextEntryTags: the "ime" and "dialog" tags and the entries they open. "ime" opens
// the in-game entry (typed text, the input method's composition and a cursor shown in
// the message area) or, with type "field", an edit field over the game; "dialog" opens
// a modal box with a message or an input line and OK (and Cancel). Both hold the script
// (status 4 or 9) until the entry ends, write their variables in the engine charset and
// return the engine to its previous status.
// While an entry is open the game's key table is muted: the entry reads the keys
// itself, and a key that ends it is already held, not newly pressed, when the game
// sees the table again. Keys the input method uses for an open composition never arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "input/CTextEntry.h"
#include "script/IFrameParticipant.h"

namespace velmora {

class CScriptBlock;
class CVelmoraInput;
class IEventHost;
class IRoleInput;
class IScriptHost;
class ITextEntryView;

class CTextEntryTags : public IFrameParticipant {
 public:
  // A text field's Enter, and any dialog button, are ignored this long after the entry
  // opened, so the key or click that opened it does not also end it.
  static constexpr std::uint32_t kFieldCommitDelay = 1000;
  static constexpr std::uint32_t kDialogButtonDelay = 500;

  // A plain dialog in a window asks the system's message box: 1 OK, 0 Cancel, -1 when
  // there is none (then the dialog is drawn like an input dialog).
  using MessageBox =
      std::function<int(const std::string& title, const std::string& message, bool withCancel)>;

  CTextEntryTags(IScriptHost& host, IRoleInput& input, std::unique_ptr<ITextEntryView> view,
                 MessageBox messageBox);
  ~CTextEntryTags() override;
  void registerTags(IEventHost& engine);

  void ime(CScriptBlock& block);
  void dialog(CScriptBlock& block);

  void update(std::uint32_t now) override;
  void reset() override { close(); }
  bool open() const { return m_mode != NONE; }

 private:
  enum Mode { NONE, INLINE, FIELD, DIALOG };

  void begin(Mode mode, const std::string& defaultText);
  void close();
  void takeTextEvents();
  void handleEditingKeys(CVelmoraInput& keys);
  void handleDialogInput(CVelmoraInput& keys);
  void finishEntry();
  void finishDialog(bool ok);
  void redraw();
  // UTF-8 to the engine charset and back.
  std::string toEngine(const std::string& utf8) const;
  std::string toUtf8(const std::string& text) const;

  IScriptHost& m_host;
  IRoleInput& m_input;
  std::unique_ptr<ITextEntryView> m_view;
  MessageBox m_messageBox;
  Mode m_mode = NONE;
  CTextEntry m_entry;
  std::uint32_t m_openedAt = 0;
  bool m_dirty = false;
  bool m_wasMuted = false;
  // "ime"
  std::string m_varname;
  int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  // "dialog"
  std::string m_title;
  std::string m_message;
  bool m_textLine = false;
  bool m_withCancel = false;
  std::string m_dialogVarname;
  std::string m_textfield;
  int m_textfieldSize = 0;
  int m_focus = 0;
};

}  // namespace velmora
