// Command parsing and state of the scripted input source.
#include "input/CScriptedInputSource.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace velmora {

namespace {
std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// A whole decimal number within [low, high]; false otherwise.
bool parseNumber(const std::string& text, long low, long high, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // errno is reset first because strtol sets it only on overflow, so a value left over from an
  // earlier call would otherwise reject a good number.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // end must reach the terminator, so "12x" or "12 " fails; the range is checked on the long
  // before narrowing to int, so "300" against 0..255 fails and "-5" against -100..100 gives -5.
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

bool parseKeyCode(const std::string& text, int& code) {
  // A single letter becomes its upper-case character code, so "a" and "A" both give 65; anything
  // else must be a decimal code below KEYBOARD_CODE_COUNT, so "5" is read as code 5.
  if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) {
    code = std::toupper(static_cast<unsigned char>(text[0]));
    return true;
  }
  return parseNumber(text, 0, KEYBOARD_CODE_COUNT - 1, code);
}

// Ordered like the axes of JoystickState: joystickCommand matches the axis word against these
// names and writes the value at the same index.
const char* const kAxisNames[JoystickState::AXIS_COUNT] = {"x",  "y",  "z",       "rx",
                                                           "ry", "rz", "slider0", "slider1"};
}  // namespace

void CScriptedInputSource::setKey(int code, bool down) {
  if (code < 0 || code >= KEYBOARD_CODE_COUNT) return;
  // Only presses are dropped during a composition; releases still reach the table, so a key set
  // down before the composition opened can still be lifted.
  if (down && m_compositionOpen && (code == KEY_BACK || code == KEY_RETURN || code == KEY_ESCAPE)) return;
  m_keys[code] = down;
  // A direct set cancels a pending click release, so a later beginFrame cannot lift a key that was
  // set down explicitly.
  m_releaseCountdown.erase(code);
}

void CScriptedInputSource::clickKey(int code) {
  if (code < 0 || code >= KEYBOARD_CODE_COUNT) return;
  m_keys[code] = true;
  m_releaseCountdown[code] = 2;  // down for the next frame, up for the one after
}

void CScriptedInputSource::setCursor(int x, int y) {
  m_cursor = {x, y};
  m_cursorInClient = true;
}

void CScriptedInputSource::beginFrame() {
  for (auto it = m_releaseCountdown.begin(); it != m_releaseCountdown.end();) {
    // The count drops before the test: a click stored as 2 becomes 1 at the first beginFrame and
    // stays down, then reaches 0 at the second and is released and erased.
    if (--it->second > 0) {
      ++it;
      continue;
    }
    m_keys[it->first] = false;
    it = m_releaseCountdown.erase(it);
  }
}

bool CScriptedInputSource::isKeyDown(int code) {
  return code >= 0 && code < KEYBOARD_CODE_COUNT && m_keys[code];
}

void CScriptedInputSource::postText(const TTextEvent& event) {
  // Only a compose event with non-empty text opens the composition; any other event, including an
  // empty compose, closes it.
  m_compositionOpen = event.kind == TTextEvent::COMPOSE && !event.text.empty();
  m_textEvents.push_back(event);
}

std::vector<TTouchEvent> CScriptedInputSource::takeTouchEvents() {
  std::vector<TTouchEvent> events;
  // Swapping hands over the queue and leaves it empty, so each queued event is delivered by
  // exactly one take call.
  events.swap(m_touchEvents);
  return events;
}

std::vector<TTextEvent> CScriptedInputSource::takeTextEvents() {
  std::vector<TTextEvent> events;
  events.swap(m_textEvents);
  return events;
}

std::vector<int> CScriptedInputSource::takeWheelDeltas() {
  std::vector<int> deltas;
  deltas.swap(m_wheelDeltas);
  return deltas;
}

bool CScriptedInputSource::readJoystick(JoystickState& state) {
  // Returns true when no state is written: with no joystick attached, or once after
  // loseJoystickOnce, which clears the flag so the next read copies the scripted state and returns
  // false.
  if (!m_joystickAttached) return true;
  if (m_joystickLost) {
    m_joystickLost = false;
    return true;
  }
  state = m_joystick;
  return false;
}

std::string CScriptedInputSource::keyCommand(int code, const std::string& action) {
  if (action == "down")
    setKey(code, true);
  else if (action == "up")
    setKey(code, false);
  else if (action == "click")
    clickKey(code);
  else
    return "expected down, up or click, not \"" + action + "\"";
  return "";
}

std::string CScriptedInputSource::command(const std::string& line) {
  const std::vector<std::string> words = splitWords(line);
  if (words.empty()) return "empty input command";
  const std::string& verb = words[0];
  int number = 0;
  // Each verb is matched together with its word count, so a known verb with the wrong number of
  // words falls through to the unknown-command error.
  if (verb == "key" && words.size() == 3) {
    if (!parseKeyCode(words[1], number)) return "bad key code \"" + words[1] + "\"";
    return keyCommand(number, words[2]);
  }
  if (verb == "button" && words.size() == 3) {
    static const int kButtonCodes[] = {KEY_LBUTTON, KEY_RBUTTON, KEY_MBUTTON};
    if (!parseNumber(words[1], 1, 3, number)) return "bad mouse button \"" + words[1] + "\"";
    // After parsing, number is 1 to 3, so number - 1 selects left, right or middle from
    // kButtonCodes.
    return keyCommand(kButtonCodes[number - 1], words[2]);
  }
  if (verb == "wheel" && words.size() == 2) {
    // An explicit sign is required: "3" fails, "+3" posts three deltas of 120, "-2" posts two of
    // -120 and "+0" posts nothing.
    if ((words[1][0] != '+' && words[1][0] != '-') || !parseNumber(words[1], -100, 100, number))
      return "bad wheel notches \"" + words[1] + "\"";
    for (int i = 0; i < std::abs(number); ++i) postWheel(number > 0 ? 120 : -120);
    return "";
  }
  if (verb == "mouse" && words.size() == 3 && words[1] == "at") {
    const std::size_t comma = words[2].find(',');
    int x = 0, y = 0;
    // Both halves around the comma must parse before anything changes: "10,20" moves the cursor,
    // while "10" or "10,y" returns an error.
    if (comma == std::string::npos || !parseNumber(words[2].substr(0, comma), -100000, 100000, x) ||
        !parseNumber(words[2].substr(comma + 1), -100000, 100000, y))
      return "bad mouse point \"" + words[2] + "\"";
    setCursor(x, y);
    return "";
  }
  if (verb == "mouse" && words.size() == 2 && (words[1] == "inside" || words[1] == "outside")) {
    m_cursorInClient = words[1] == "inside";
    return "";
  }
  if (verb == "focus" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
    m_foreground = words[1] == "on";
    return "";
  }
  if (verb == "joystick") return joystickCommand(words);
  return "unknown input command \"" + line + "\"";
}

std::string CScriptedInputSource::joystickCommand(const std::vector<std::string>& words) {
  int number = 0;
  // "lose" leaves the attached flag as it is; only "none" and "attach" change it.
  if (words.size() == 2 && (words[1] == "none" || words[1] == "attach" || words[1] == "lose")) {
    if (words[1] == "lose")
      loseJoystickOnce();
    else
      m_joystickAttached = words[1] == "attach";
    return "";
  }
  if (words.size() == 4 && words[1] == "button") {
    if (!parseNumber(words[2], 0, 31, number)) return "bad joystick button \"" + words[2] + "\"";
    if (words[3] != "down" && words[3] != "up") return "expected down or up, not \"" + words[3] + "\"";
    // A pressed button is stored as 0x80 and a released one as 0.
    m_joystick.buttons[number] = words[3] == "down" ? 0x80 : 0;
    return "";
  }
  if (words.size() == 4 && words[1] == "axis") {
    for (int axis = 0; axis < JoystickState::AXIS_COUNT; ++axis) {
      if (words[2] != kAxisNames[axis]) continue;
      if (!parseNumber(words[3], -1000, 1000, number)) return "bad axis value \"" + words[3] + "\"";
      m_joystick.axes[axis] = number;
      return "";
    }
    return "unknown joystick axis \"" + words[2] + "\"";
  }
  if (words.size() == 4 && words[1] == "hat") {
    int hat = 0;
    if (!parseNumber(words[2], 0, 3, hat)) return "bad joystick hat \"" + words[2] + "\"";
    if (words[3] == "centre") {
      // "centre" stores 0xFFFF, outside the 0 to 35999 range the numeric form accepts, so the two
      // forms never overlap.
      m_joystick.hats[hat] = 0xFFFF;
      return "";
    }
    if (!parseNumber(words[3], 0, 35999, number)) return "bad hat angle \"" + words[3] + "\"";
    m_joystick.hats[hat] = static_cast<unsigned>(number);
    return "";
  }
  return "unknown joystick command";
}

}  // namespace velmora
