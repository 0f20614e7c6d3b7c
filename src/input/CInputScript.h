// CInputScript: a timed input script for headless runs, one event a line:
//   frame F move X Y      the pointer to game point (X, Y)
//   frame F click         left button down in frame F, up in F + 1 ("rclick": right)
//   frame F key K         virtual key K down in frame F, up in F + 1
//   frame F down K        virtual key K down (and held)   / "up K": released
//   frame F wheel 1       one wheel notch away from the user ("-1" towards)
// Frames count from 0 (the first update). Blank lines and lines starting with "#" are
// ignored. K is a decimal code 0-255 (1 is the left button) or one letter.
#pragma once

#include <map>
#include <string>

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
  enum Kind { MOVE, KEY_DOWN, KEY_UP, WHEEL };
  struct Event {
    Kind kind;
    int code;  // key code or wheel notches
    float x, y;
  };
  std::string parseLine(const std::string& line, std::multimap<int, Event>& events) const;

  std::multimap<int, Event> m_events;
};

}  // namespace velmora
