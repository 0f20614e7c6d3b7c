// CTweenSettings: reading a layer tween tag. Numbers are read as far as they go (text
// after them is ignored, no number is 0); values that are not finite count as 0 so a
// script can never feed infinities into a display property.
#include "display/CTweenSettings.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/TagValues.h"
#include "display/Easing.h"

namespace velmora {

namespace {

// Returns the value's address, or null when the key is absent, so the readers below can tell a
// missing key from an empty value.
const std::string* find(const CTweenSettings::Parameters& parameters, const char* name) {
  auto it = parameters.find(name);
  return it != parameters.end() ? &it->second : nullptr;
}

// A missing key reads as 0.
int readInt(const std::string* text) {
  return text ? tagvalue::integer(*text) : 0;
}

// strtod stops at the first character that is not part of a number, so "12px" gives 12 and "abc"
// gives 0. "inf", "nan" and overflowing text such as "1e999" give values that are not finite,
// which become 0.
double readDouble(const std::string* text) {
  if (!text) return 0;
  const double value = std::strtod(text->c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

// A missing key reads as false.
bool readFlag(const std::string* text) {
  return text && tagvalue::flag(*text);
}

// Script units to display units.
double scaleFor(TweenProperty property) {
  // Script alpha 255 becomes 1.0, and script scale 100 becomes 1.0; positions and rotation pass
  // through unchanged.
  if (property == TWEEN_ALPHA) return 1.0 / 255;
  if (property == TWEEN_XSCALE || property == TWEEN_YSCALE) return 1.0 / 100;
  return 1;
}

}  // namespace

TweenProperty tweenPropertyFromName(const std::string& name) {
  // The order must match the enum, because the index found is cast to TweenProperty. TWEEN_NONE,
  // the sixth value, bounds the loop. Matching is exact and case-sensitive.
  static const char* const kNames[] = {"left", "top", "alpha", "xscale", "yscale", "rotate"};
  for (int i = 0; i < TWEEN_NONE; ++i)
    if (name == kNames[i]) return static_cast<TweenProperty>(i);
  return TWEEN_NONE;
}

CTweenSettings CTweenSettings::read(const Parameters& parameters) {
  CTweenSettings s;
  const std::string* param = find(parameters, "param");
  // A missing "param" gives an empty name, which maps to TWEEN_NONE.
  s.m_propertyName = param ? *param : "";
  s.m_property = tweenPropertyFromName(s.m_propertyName);
  // Only "from" and "to" are scaled: alpha "128" becomes 128/255, about 0.502.
  const double scale = scaleFor(s.m_property);
  s.m_from = readDouble(find(parameters, "from")) * scale;
  s.m_to = readDouble(find(parameters, "to")) * scale;
  const std::string* time = find(parameters, "time");
  // "msec" is read only when "time" is absent.
  s.m_duration = readInt(time ? time : find(parameters, "msec"));
  s.m_delay = readInt(find(parameters, "delay"));
  s.m_loopDelay = readInt(find(parameters, "loopdelay"));

  const std::string* ease = find(parameters, "ease");
  // When easingFromName returns true, the text is kept for easingWarning.
  if (ease && easingFromName(*ease, s.m_easing)) s.m_unknownEasing = *ease;

  const std::string* loop = find(parameters, "loop");
  if (!loop) loop = find(parameters, "repeat");
  // "loop" wins over "repeat", and "yoyo" is read only when neither is present, so a tag never
  // gets both a loop and a yoyo count.
  if (loop)
    s.m_loopCount = readInt(loop);
  else
    s.m_yoyoCount = readInt(find(parameters, "yoyo"));
  // Counts below -1 mean nothing else than endless.
  if (s.m_loopCount < -1) s.m_loopCount = -1;
  if (s.m_yoyoCount < -1) s.m_yoyoCount = -1;

  // Only these three keys form the handler; any one of them makes it non-empty.
  for (const char* name : {"file", "label", "handler"})
    if (const std::string* value = find(parameters, name)) s.m_handler[name] = *value;
  // The precedence is sync, then delete, then handler. A handler given alongside "sync" or
  // "delete" is stored but never reported.
  if (readFlag(find(parameters, "sync")))
    s.m_completion = COMPLETE_SYNC;
  else if (readFlag(find(parameters, "delete")))
    s.m_completion = COMPLETE_DELETE;
  else if (!s.m_handler.empty())
    s.m_completion = COMPLETE_HANDLER;

  // For yoyo 1 or 3 the "from" text is recorded; for 0, 2 or -1 the "to" text is. The text is
  // unscaled, and a missing key records "0".
  const std::string* end = find(parameters, s.m_yoyoCount > 0 && s.m_yoyoCount % 2 == 1 ? "from" : "to");
  s.m_recordValue = end ? *end : "0";
  return s;
}

std::string CTweenSettings::easingWarning() const {
  if (m_unknownEasing.empty()) return {};
  return "イージング \"" + m_unknownEasing + "\" はありません。linear で動かします。";
}

std::unique_ptr<TTween<float>> CTweenSettings::makeTween(Setter setter, Callback onComplete) const {
  auto tween = std::make_unique<TTween<float>>(std::move(setter), m_from, m_to, m_duration);
  tween->setEasing(m_easing)
      .setDelay(m_delay)
      .setLoopCount(m_loopCount)
      .setYoyoCount(m_yoyoCount)
      .setLoopDelay(m_loopDelay)
      .setOnComplete(std::move(onComplete));
  return tween;
}

// Returns an empty callback for COMPLETE_NONE. The handler lambda copies the handler but holds the
// registry by reference, so the registry must outlive the tween.
CTweenSettings::Callback CTweenSettings::makeCompletion(Callback endWait, Callback deleteNode,
                                                        CTweenRegistry& registry) const {
  switch (m_completion) {
    case COMPLETE_SYNC:
      return endWait;
    case COMPLETE_DELETE:
      return deleteNode;
    case COMPLETE_HANDLER:
      return [handler = m_handler, &registry] { registry.reportEnd(handler); };
    default:
      return {};
  }
}

}  // namespace velmora
