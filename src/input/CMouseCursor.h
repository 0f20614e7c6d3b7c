// CMouseCursor: the cursor rules behind the "mouse" tag: hiding and showing on request,
// automatic hiding after a time without movement, and moving the pointer to a game
// point. A cursor hidden on request stays hidden whatever the mouse does; one hidden
// automatically comes back with the next movement. A tag whose parameters are faulty
// changes nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/ICursorControl.h"
#include "platform/NativeWindow.h"

namespace velmora {

class CInputBase;

class CMouseCursor {
 public:
  // The parameters of one "mouse" tag, checked: "left" and "top" (a game point, both
  // or neither), "hide" ("0" shows, anything else hides) and "autohide" (milliseconds,
  // 0 or more).
  struct CRequest {
    bool move = false;
    float left = 0.0f;
    float top = 0.0f;
    bool changeHidden = false;
    bool hidden = false;
    bool changeAutoHide = false;
    int autoHide = 0;

    // Reads the parameters by name. Returns the log messages (UTF-8 literals, free of
    // format directives) of the faulty ones; empty when the request can be applied.
    std::vector<const char*> parse(const std::map<std::string, std::string>& parameters);
  };

  explicit CMouseCursor(std::shared_ptr<ICursorControl> control);

  // The "mouse" tag: parses the parameters and applies them unless one is faulty.
  // Returns the messages of parse.
  std::vector<const char*> runTag(const std::map<std::string, std::string>& parameters,
                                  const CInputBase& input);
  // Applies a checked request: the automatic hiding first, then "hide" (which wins over
  // the showing that "autohide" 0 does), then the pointer move.
  void apply(const CRequest& request, const CInputBase& input);

  // "hide": true hides the cursor until shown again; false shows it.
  void setHidden(bool hidden);
  // "autohide": milliseconds without movement before the cursor hides; 0 shows the
  // cursor and switches the automatic hiding off. Negative values count as 0.
  void setAutoHide(int milliseconds);
  // "left"/"top": moves the pointer to a game point through the input's mapping.
  void moveTo(const CInputBase& input, float gameX, float gameY);

  // The pointer moved over the window.
  void onMouseMoved(int now);
  // Once per frame: hides the cursor when the automatic delay has run out.
  void update(int now);

  bool isShown() const { return m_shown; }
  int autoHideDelay() const { return m_autoHide; }

 private:
  void show(bool shown);

  std::shared_ptr<ICursorControl> m_control;
  bool m_shown = true;
  bool m_hiddenOnRequest = false;
  bool m_hiddenAutomatically = false;
  int m_autoHide = 0;
  bool m_movementNoted = false;
  int m_lastMovement = 0;
};

// Input that reaches the engine as window events rather than polled state: wheel
// notches go to the input's one-shot wheel codes (one notch per event; an event of
// several notches is ignored, as a fast wheel's message is), and pointer movement to
// the cursor's automatic hiding. cursor may be null.
void applyWindowInputEvent(const platform::WindowEvent& event, CInputBase& input, CMouseCursor* cursor,
                           int now);

}  // namespace velmora
