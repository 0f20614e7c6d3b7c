// CInputScript: a timed input script for headless runs, one event a line:
//   frame F move X Y      the pointer to game point (X, Y)
//   frame F click         left button down in frame F, up in F + 1 ("rclick": right)
//   frame F key K         virtual key K down in frame F, up in F + 1
//   frame F down K        virtual key K down (and held)   / "up K": released
//   frame F wheel 1       one wheel notch away from the user ("-1" towards)
//   frame F text STRING   the input method commits STRING (UTF-8, the rest of the line)
//   frame F compose STRING CARET   the composition becomes STRING, caret at character
//                         CARET; "compose 0" ends an open composition with nothing
//   frame F touch down|move|up ID X Y   finger ID at game point (X, Y)
// Frames count from 0 (the first update). Blank lines and lines starting with "#" are
// ignored. K is a decimal code 0-255 (1 is the left button) or one letter.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmora {

class CInput;
class CScriptedInputSource;

class CInputScript {
 public:
  // Reads the whole script; returns an error naming the first bad line, empty on
  // success (nothing is kept from a script that fails).
  std::string parse(const std::string& text);
  // Applies the events of frame: key and button changes to source, moves through input
  // (which maps game points to the window's client area).
  void apply(int frame, CScriptedInputSource& source, CInput& input) const;
  bool empty() const { return m_events.empty(); }

 private:
  enum Kind { MOVE, KEY_DOWN, KEY_UP, WHEEL, TEXT, COMPOSE, TOUCH };
  struct Event {
    Kind kind;
    int code;  // key code, wheel notches, caret, or the finger's TTouchEvent kind
    float x, y;
    std::string text;
    int id = 0;  // finger id
  };
  std::string parseLine(const std::string& line, std::multimap<int, Event>& events) const;
  std::string parseTextEvent(const std::string& line, const std::string& verb, int frame,
                             std::multimap<int, Event>& events) const;
  std::string parseTouch(const std::vector<std::string>& words, int frame,
                         std::multimap<int, Event>& events) const;

  std::multimap<int, Event> m_events;
};

}  // namespace velmora
