// Timed input script parsing and playback. Events of one frame apply in file order.
#include "input/CInputScript.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "input/CInput.h"
#include "input/CScriptedInputSource.h"

namespace velmora {

namespace {

// The whole text must be one base-10 number within [low, high]; trailing characters leave end
// short of the terminator and fail. Empty text is rejected first because strtol would read it as 0
// with end already at the terminator.
bool parseInt(const std::string& text, long low, long high, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0' && value >= low && value <= high;
}

// The exclusive ±1e6 range also rejects NaN, since every comparison with it is false, as well as
// "inf".
bool parseFloat(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  return *end == '\0' && value > -1e6f && value < 1e6f;
}

// A decimal virtual key 0-255, or one letter (its upper-case code) or digit.
bool parseKey(const std::string& text, int& code) {
  // Only letters take this path, so "a" and "A" both give 65. A single digit goes through parseInt
  // as a decimal number, so "1" is code 1 (the left button), not the digit key.
  if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) {
    code = std::toupper(static_cast<unsigned char>(text[0]));
    return true;
  }
  long value = 0;
  if (!parseInt(text, 0, 255, value)) return false;
  code = int(value);
  return true;
}

}  // namespace

std::string CInputScript::parse(const std::string& text) {
  std::multimap<int, Event> events;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string error = parseLine(line, events);
    if (!error.empty()) return "line " + std::to_string(number) + ": " + error;
  }
  m_events.swap(events);
  return "";
}

// Words are split on whitespace and each word is non-empty, so words[0][0] is always a valid
// character. A comment needs "#" only at the start of its first word.
std::string CInputScript::parseLine(const std::string& line, std::multimap<int, Event>& events) const {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty() || words[0][0] == '#') return "";
  long frame = 0;
  if (words.size() < 3 || words[0] != "frame" || !parseInt(words[1], 0, 100000000, frame))
    return "expected \"frame F\" and an event";
  const std::string& verb = words[2];
  const int f = int(frame);
  // Text events take the raw line, because splitting into words would lose the spaces inside the
  // text.
  if (verb == "text" || verb == "compose") return parseTextEvent(line, verb, f, events);
  if (verb == "touch") return parseTouch(words, f, events);
  if (verb == "move" && words.size() == 5) {
    Event event{MOVE, 0, 0, 0, {}};
    if (!parseFloat(words[3], event.x) || !parseFloat(words[4], event.y)) return "bad point";
    events.emplace(f, event);
  } else if ((verb == "click" || verb == "rclick") && words.size() == 3) {
    // The up event goes into the next frame, so the button reads down for exactly one frame.
    const int button = verb == "click" ? 1 : 2;
    events.emplace(f, Event{KEY_DOWN, button, 0, 0, {}});
    events.emplace(f + 1, Event{KEY_UP, button, 0, 0, {}});
  } else if ((verb == "key" || verb == "down" || verb == "up") && words.size() == 4) {
    int code = 0;
    if (!parseKey(words[3], code)) return "bad key \"" + words[3] + "\"";
    // "key" puts down in f and up in f + 1; "down" and "up" each add only their own half in f.
    // Equal frames keep insertion order in the multimap, so a down and an up in one frame apply in
    // file order.
    if (verb != "up") events.emplace(f, Event{KEY_DOWN, code, 0, 0, {}});
    if (verb != "down") events.emplace(verb == "key" ? f + 1 : f, Event{KEY_UP, code, 0, 0, {}});
  } else if (verb == "wheel" && words.size() == 4 && (words[3] == "1" || words[3] == "-1")) {
    events.emplace(f, Event{WHEEL, words[3] == "1" ? 1 : -1, 0, 0, {}});
  } else {
    return "unknown event \"" + verb + "\" or wrong number of words";
  }
  return "";
}

// The text is the rest of the line after the verb and one space, kept byte for byte
// (the input method's bytes are checked where they are used, as a device's would be).
std::string CInputScript::parseTextEvent(const std::string& line, const std::string& verb, int frame,
                                         std::multimap<int, Event>& events) const {
  // The first match of the verb is the verb itself, because "frame" and a decimal number cannot
  // contain "text" or "compose". Only the one space after the verb is removed: "frame 5 text  hi"
  // keeps " hi", and a tab after the verb is an error.
  const std::size_t at = line.find(verb);
  std::string rest = line.substr(at + verb.size());
  if (rest.empty() || rest[0] != ' ') return "\"" + verb + "\" needs a text";
  rest.erase(0, 1);
  if (verb == "text") {
    events.emplace(frame, Event{TEXT, 0, 0, 0, rest});
    return "";
  }
  // Ends the composition with empty text and caret 0.
  if (rest == "0") {
    events.emplace(frame, Event{COMPOSE, 0, 0, 0, ""});
    return "";
  }
  // Splitting at the last space lets the composition contain spaces: "compose a b 2" gives text "a
  // b" with caret 2. A space at position 0 would leave an empty string, so it is rejected.
  const std::size_t space = rest.find_last_of(' ');
  long caret = 0;
  if (space == std::string::npos || space == 0 || !parseInt(rest.substr(space + 1), 0, 1000000, caret))
    return "expected \"compose STRING CARET\" or \"compose 0\"";
  events.emplace(frame, Event{COMPOSE, int(caret), 0, 0, rest.substr(0, space)});
  return "";
}

std::string CInputScript::parseTouch(const std::vector<std::string>& words, int frame,
                                     std::multimap<int, Event>& events) const {
  // Seven words: frame, F, touch, the kind, ID, X and Y. The kind's TTouchEvent value is stored in
  // code and cast back in apply.
  if (words.size() != 7) return "expected \"touch down|move|up ID X Y\"";
  int kind = 0;
  if (words[3] == "down")
    kind = TTouchEvent::DOWN;
  else if (words[3] == "move")
    kind = TTouchEvent::MOVE;
  else if (words[3] == "up")
    kind = TTouchEvent::UP;
  else
    return "expected down, move or up, not \"" + words[3] + "\"";
  long id = 0;
  Event event{TOUCH, kind, 0, 0, ""};
  if (!parseInt(words[4], -2147483647L, 2147483647L, id)) return "bad touch id \"" + words[4] + "\"";
  if (!parseFloat(words[5], event.x) || !parseFloat(words[6], event.y)) return "bad point";
  event.id = int(id);
  events.emplace(frame, event);
  return "";
}

// equal_range yields only this frame's events, in the order they were added; a frame with no
// events changes nothing. Script points are game coordinates: moves go through the input, and
// touch points are converted to client pixels with toClientPoint before they are posted.
void CInputScript::apply(int frame, CScriptedInputSource& source, CInput& input) const {
  const auto range = m_events.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) {
    const Event& event = it->second;
    switch (event.kind) {
      case MOVE:
        input.moveMouseTo(event.x, event.y);
        break;
      case KEY_DOWN:
      case KEY_UP:
        source.setKey(event.code, event.kind == KEY_DOWN);
        break;
      case WHEEL:
        // code holds the notch sign, ±1, and becomes the ±120 delta of one wheel message.
        source.postWheel(event.code > 0 ? 120 : -120);
        break;
      case TEXT:
        source.postText(TTextEvent{TTextEvent::COMMIT, event.text, 0});
        break;
      case COMPOSE:
        source.postText(TTextEvent{TTextEvent::COMPOSE, event.text, event.code});
        break;
      case TOUCH:
        source.postTouch(TTouchEvent{static_cast<TTouchEvent::Kind>(event.code), event.id,
                                     input.toClientPoint(event.x, event.y)});
        break;
    }
  }
}

}  // namespace velmora
