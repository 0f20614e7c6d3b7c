// ITextEntryView: where a text entry or a dialog is drawn. The entry logic hands over a
// plain description of what to show and gets back where the caret stands, so the
// drawing can move (an engine-drawn box, a message layer) without touching the logic.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/TRect.h"

namespace velmora {

struct TTextEntryLook {
  enum Kind {
    INLINE,  // the in-game entry: text, composition and a cursor in the message area
    FIELD,   // an edit field over the game
    DIALOG,  // a modal box with a message or an input line and OK (and Cancel)
  };
  Kind kind = INLINE;
  int left = 0, top = 0, width = 0, height = 0;  // game pixels: the field, or the message area
  std::string text;                              // UTF-8
  std::size_t caret = 0;                         // byte offset in text
  std::string composition;                       // UTF-8; underlined where it is drawn
  std::size_t compositionCaret = 0;              // byte offset in composition
  // DIALOG only.
  std::string title;
  std::vector<std::string> messageLines;  // a plain dialog's message
  bool textLine = false;                  // the dialog edits text (its input line)
  bool withCancel = false;
  int focus = 0;  // 0 the input line, 1 OK, 2 Cancel
};

// The buttons of a drawn dialog, in game pixels, for the pointer.
struct TDialogButtons {
  TRect<int> ok{0, 0, -1, -1};
  TRect<int> cancel{0, 0, -1, -1};
};

class ITextEntryView {
 public:
  virtual ~ITextEntryView() = default;
  // Draws the look; returns the caret's rectangle in game pixels (the input method's
  // candidate window is placed next to it).
  virtual TRect<int> show(const TTextEntryLook& look) = 0;
  virtual void hide() = 0;
  // Where the last dialog's buttons were drawn.
  virtual TDialogButtons dialogButtons() const = 0;
};

}  // namespace velmora
