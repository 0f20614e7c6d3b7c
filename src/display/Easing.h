// The easing curves of tweens: 0 linear and 30 named curves (quad, cubic, quart, quint,
// expo, circ, sine, back, elastic, bounce; each in, out and in-out), and their names.
// ease() accepts any type, time and duration: time is clamped to the run [0, d] and an
// unknown type eases linearly.
#pragma once

#include <string>

namespace velmora {

enum EasingType {
  EASE_LINEAR = 0,
  EASE_IN_QUAD,
  EASE_OUT_QUAD,
  EASE_INOUT_QUAD,
  EASE_IN_CUBIC,
  EASE_OUT_CUBIC,
  EASE_INOUT_CUBIC,
  EASE_IN_QUART,
  EASE_OUT_QUART,
  EASE_INOUT_QUART,
  EASE_IN_QUINT,
  EASE_OUT_QUINT,
  EASE_INOUT_QUINT,
  EASE_IN_EXPO,
  EASE_OUT_EXPO,
  EASE_INOUT_EXPO,
  EASE_IN_CIRC,
  EASE_OUT_CIRC,
  EASE_INOUT_CIRC,
  EASE_IN_SINE,
  EASE_OUT_SINE,
  EASE_INOUT_SINE,
  EASE_IN_BACK,
  EASE_OUT_BACK,
  EASE_INOUT_BACK,
  EASE_IN_ELASTIC,
  EASE_OUT_ELASTIC,
  EASE_INOUT_ELASTIC,
  EASE_IN_BOUNCE,
  EASE_OUT_BOUNCE,
  EASE_INOUT_BOUNCE,
  EASING_COUNT
};

// The value of curve type at time t of a run of duration d that goes from b to b + c.
// param1 is the overshoot of the back curves and the amplitude of the elastic ones,
// param2 the period of the elastic ones (0 picks each curve's default). An unknown
// type eases linearly; a run of no length (d <= 0) is already at its end.
double ease(int type, double t, double b, double c, double d, double param1 = 0, double param2 = 0);

// The type named by a script's "ease" value. An empty name (the parameter is absent)
// and "linear" give EASE_LINEAR. Returns true when the name is unknown, leaving type
// as it was, so the caller keeps its default (linear) and can report the name.
bool easingFromName(const std::string& name, int& type);

// The script name of a type ("linear" for 0 and for types out of range).
const char* easingName(int type);

}  // namespace velmora
