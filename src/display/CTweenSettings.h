// CTweenSettings: the parameters of a layer tween tag read into values ("param",
// "from", "to", "time"/"msec", "delay", "ease", "loop"/"repeat"/"yoyo", "loopdelay",
// "sync", "delete" and the end handler), with what the tag needs to build the tween,
// its completion action and the save record. Values are in display units: alpha 0-1,
// scales 1 = 100 %.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/CScriptParameters.h"
#include "display/CTweenRegistry.h"
#include "display/TTween.h"

namespace velmora {

enum TweenProperty {
  TWEEN_LEFT,
  TWEEN_TOP,
  TWEEN_ALPHA,
  TWEEN_XSCALE,
  TWEEN_YSCALE,
  TWEEN_ROTATE,
  TWEEN_NONE
};

class CTweenSettings {
 public:
  using Parameters = CScriptParameters;
  using Callback = TTween<float>::Callback;
  using Setter = TTween<float>::Setter;

  // What happens when the tween ends, in order of precedence.
  enum Completion { COMPLETE_NONE, COMPLETE_SYNC, COMPLETE_DELETE, COMPLETE_HANDLER };

  static CTweenSettings read(const Parameters& parameters);

  // TWEEN_NONE for a "param" that names no tweenable property: such a tag starts nothing.
  TweenProperty property() const { return m_property; }
  const std::string& propertyName() const { return m_propertyName; }
  double from() const { return m_from; }
  double to() const { return m_to; }
  int duration() const { return m_duration; }
  int delay() const { return m_delay; }
  int easing() const { return m_easing; }
  int loopCount() const { return m_loopCount; }
  int yoyoCount() const { return m_yoyoCount; }
  int loopDelay() const { return m_loopDelay; }
  Completion completion() const { return m_completion; }
  const CTweenRegistry::Handler& handler() const { return m_handler; }

  // An "ease" value that names no curve; the tween then eases linearly. Empty when the
  // name is known or absent.
  const std::string& unknownEasing() const { return m_unknownEasing; }
  // The warning a tag logs for an unknown "ease" value (UTF-8); empty when none.
  std::string easingWarning() const;

  // Runs for ever ("loop" or "yoyo" -1).
  bool endless() const { return m_loopCount == -1 || m_yoyoCount == -1; }
  // A save keeps the tag itself (endless, or deleting its node); otherwise it keeps a
  // property record holding recordValue under propertyName, the value the tween ends at.
  bool recordsItself() const { return endless() || m_completion == COMPLETE_DELETE; }
  // In script units as written: "to", or "from" after an odd number of back-and-forth runs.
  const std::string& recordValue() const { return m_recordValue; }

  // The tween, not yet started; the caller applies the start value when it starts it
  // outside a tween sequence.
  std::unique_ptr<TTween<float>> makeTween(Setter setter, Callback onComplete) const;
  // The completion action: endWait for "sync", deleteNode for "delete", else the end
  // handler passed to the registry's end report.
  Callback makeCompletion(Callback endWait, Callback deleteNode, CTweenRegistry& registry) const;

 private:
  TweenProperty m_property = TWEEN_NONE;
  std::string m_propertyName;
  double m_from = 0;
  double m_to = 0;
  int m_duration = 0;
  int m_delay = 0;
  int m_easing = 0;
  std::string m_unknownEasing;
  int m_loopCount = 0;
  int m_yoyoCount = 0;
  int m_loopDelay = 0;
  Completion m_completion = COMPLETE_NONE;
  CTweenRegistry::Handler m_handler;
  std::string m_recordValue;
};

// The property of a "param" value; TWEEN_NONE when it names none.
TweenProperty tweenPropertyFromName(const std::string& name);

// A setter that writes property to target (any object with setX, setY, setAlpha,
// setXScale, setYScale and setRotate taking float). It holds the target weakly: a
// target that is gone is simply not written.
template <typename Target>
std::function<void(float)> makePropertySetter(const std::shared_ptr<Target>& target, TweenProperty property) {
  std::weak_ptr<Target> weak = target;
  auto with = [weak](void (Target::*set)(float)) {
    return std::function<void(float)>([weak, set](float value) {
      if (auto locked = weak.lock()) ((*locked).*set)(value);
    });
  };
  switch (property) {
    case TWEEN_LEFT:
      return with(&Target::setX);
    case TWEEN_TOP:
      return with(&Target::setY);
    case TWEEN_ALPHA:
      return with(&Target::setAlpha);
    case TWEEN_XSCALE:
      return with(&Target::setXScale);
    case TWEEN_YSCALE:
      return with(&Target::setYScale);
    case TWEEN_ROTATE:
      return with(&Target::setRotate);
    default:
      return {};
  }
}

}  // namespace velmora
