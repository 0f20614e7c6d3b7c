// Cursor visibility, automatic hiding and pointer moves for the "mouse" tag.
#include "input/CMouseCursor.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/TagValues.h"
#include "input/CInputBase.h"

namespace velmora {

namespace {

// Strips spaces, tabs, CR and LF from both ends; text of blanks only gives an empty string.
std::string trimmed(const std::string& text) {
  const char* const blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A finite decimal number and nothing else (surrounding blanks allowed).
bool parseCoordinate(const std::string& text, float& value) {
  const std::string number = trimmed(text);
  if (number.empty()) return true;
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(number.c_str(), &end);
  if (errno != 0 || end != number.c_str() + number.size() || !std::isfinite(parsed)) return true;
  if (std::fabs(parsed) > 1e9) return true;  // no screen is that large
  value = static_cast<float>(parsed);
  return false;
}

// A decimal count of milliseconds, 0 or more.
bool parseMilliseconds(const std::string& text, int& value) {
  // Same convention as parseCoordinate: true means faulty. Negative counts are rejected here, not
  // clamped.
  int parsed = 0;
  if (!tagvalue::wholeInteger(trimmed(text), parsed) || parsed < 0) return true;
  value = parsed;
  return false;
}

// Returns a pointer into parameters, or null when the name is absent; it stays valid only while
// that map lives.
const std::string* find(const std::map<std::string, std::string>& parameters, const char* name) {
  const auto found = parameters.find(name);
  return found != parameters.end() ? &found->second : nullptr;
}

}  // namespace

// Collects every fault instead of stopping at the first, so "left" alone reports the missing pair,
// plus a bad-value message if its number is faulty too.
std::vector<const char*> CMouseCursor::CRequest::parse(const std::map<std::string, std::string>& parameters) {
  std::vector<const char*> errors;
  const std::string* leftText = find(parameters, "left");
  const std::string* topText = find(parameters, "top");
  const std::string* hideText = find(parameters, "hide");
  const std::string* autoHideText = find(parameters, "autohide");
  if (!leftText && !topText && !hideText && !autoHideText)
    errors.push_back("left、top、hide、autohideのいずれかのパラメータが必要です。");
  if ((leftText != nullptr) != (topText != nullptr)) errors.push_back("leftとtopパラメータは両方必要です。");
  if (leftText && parseCoordinate(*leftText, left)) errors.push_back("leftパラメータが不正です。");
  if (topText && parseCoordinate(*topText, top)) errors.push_back("topパラメータが不正です。");
  // Set even when a coordinate failed to parse; runTag applies the request only when errors is
  // empty, so that case moves nothing.
  move = leftText && topText;
  changeHidden = hideText != nullptr;
  if (hideText) hidden = tagvalue::flag(trimmed(*hideText));
  changeAutoHide = autoHideText != nullptr;
  if (autoHideText && parseMilliseconds(*autoHideText, autoHide))
    errors.push_back("autohideパラメータが不正です。");
  return errors;
}

CMouseCursor::CMouseCursor(std::shared_ptr<ICursorControl> control) : m_control(std::move(control)) {}

// m_shown follows each request even without a control object, so isShown answers in headless runs.
void CMouseCursor::show(bool shown) {
  m_shown = shown;
  if (m_control) m_control->showCursor(shown);
}

std::vector<const char*> CMouseCursor::runTag(const std::map<std::string, std::string>& parameters,
                                              const CInputBase& input) {
  CRequest request;
  std::vector<const char*> errors = request.parse(parameters);
  if (errors.empty()) apply(request, input);
  return errors;
}

void CMouseCursor::apply(const CRequest& request, const CInputBase& input) {
  if (request.changeAutoHide) setAutoHide(request.autoHide);
  if (request.changeHidden) setHidden(request.hidden);
  if (request.move) moveTo(input, request.left, request.top);
}

// A request overrides any automatic hiding in both directions; showing also clears the automatic
// state.
void CMouseCursor::setHidden(bool hidden) {
  m_hiddenOnRequest = hidden;
  m_hiddenAutomatically = false;
  show(!hidden);
}

// A positive delay only stores it; hiding waits for the next recorded movement. Zero clears both
// hidden states, so "autohide 0" after "hide 1" shows the cursor again.
void CMouseCursor::setAutoHide(int milliseconds) {
  m_autoHide = milliseconds > 0 ? milliseconds : 0;
  if (m_autoHide != 0) return;
  m_hiddenOnRequest = m_hiddenAutomatically = false;
  m_movementNoted = false;
  show(true);
}

void CMouseCursor::moveTo(const CInputBase& input, float gameX, float gameY) {
  if (m_control) m_control->warpMouse(input.toClientPoint(gameX, gameY));
}

// Only an automatic hide is undone here; a requested hide persists. The movement time restarts the
// delay.
void CMouseCursor::onMouseMoved(int now) {
  if (m_hiddenAutomatically && !m_hiddenOnRequest) {
    m_hiddenAutomatically = false;
    show(true);
  }
  m_movementNoted = true;
  m_lastMovement = now;
}

// Example with a delay of 3000 and the last movement at 1000: nothing at 3999, hidden at 4000.
// Clearing the movement flag makes this fire once per movement, and a requested hide still
// consumes it without calling show.
void CMouseCursor::update(int now) {
  if (m_autoHide == 0 || !m_movementNoted || now - m_lastMovement < m_autoHide) return;
  m_movementNoted = false;
  if (m_hiddenOnRequest) return;
  m_hiddenAutomatically = true;
  show(false);
}

// Other event types are ignored; a null cursor only skips movement tracking.
void applyWindowInputEvent(const platform::WindowEvent& event, CInputBase& input, CMouseCursor* cursor,
                           int now) {
  switch (event.type) {
    case platform::WindowEvent::MOUSE_WHEEL:
      input.onWheelNotches(event.wheel);
      break;
    case platform::WindowEvent::MOUSE_MOVE:
      if (cursor != nullptr) cursor->onMouseMoved(now);
      break;
    default:
      break;
  }
}

}  // namespace velmora
