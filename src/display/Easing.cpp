// The easing curves and their names. The constants are the single-precision values the
// curves have always used, so that motion matches games authored against them.
#include "display/Easing.h"

#include <cmath>
#include <cstring>

namespace velmora {

namespace {

constexpr double kHalfPi = 1.5707964;
constexpr double kPi = 3.1415927;
constexpr double kTwoPi = 6.2831855;
// The overshoot of the back curves when param1 is 0. The elastic curves receive param1 unchanged
// as their amplitude.
constexpr double kDefaultOvershoot = 1.70158;

// Indexed by EasingType value, so the order must follow the enum exactly; easingFromName and
// easingName both rely on it.
const char* const kNames[EASING_COUNT] = {
    "linear",           "easein_quad",     "easeout_quad",      "easeinout_quad", "easein_cubic",
    "easeout_cubic",    "easeinout_cubic", "easein_quart",      "easeout_quart",  "easeinout_quart",
    "easein_quint",     "easeout_quint",   "easeinout_quint",   "easein_expo",    "easeout_expo",
    "easeinout_expo",   "easein_circ",     "easeout_circ",      "easeinout_circ", "easein_sine",
    "easeout_sine",     "easeinout_sine",  "easein_back",       "easeout_back",   "easeinout_back",
    "easein_elastic",   "easeout_elastic", "easeinout_elastic", "easein_bounce",  "easeout_bounce",
    "easeinout_bounce",
};

// ease has already clamped t to [0, d], so t / d runs from 0 to 1.
double powerIn(int power, double t, double b, double c, double d) {
  return c * std::pow(t / d, power) + b;
}

// Odd powers mirror with +1, even ones with -1 and a negated factor; both are the same
// curve 1 - (1 - u)^n written without losing the sign.
double powerOut(int power, double t, double b, double c, double d) {
  // Power 3 at t/d 0.5 gives u = -0.5 and u^3 + 1 = 0.875. Power 4 gives -(u^4 - 1) = 0.9375, the
  // same as 1 - 0.5^4.
  const double u = t / d - 1;
  return power % 2 ? c * (std::pow(u, power) + 1) + b : -c * (std::pow(u, power) - 1) + b;
}

double powerInOut(int power, double t, double b, double c, double d) {
  // u runs from 0 to 2 over the run. The first half eases in over half the change, and the second
  // half mirrors it about the midpoint with v running from -1 to 0.
  const double u = t / (d / 2);
  if (u < 1) return c / 2 * std::pow(u, power) + b;
  const double v = u - 2;
  return power % 2 ? c / 2 * (std::pow(v, power) + 2) + b : -c / 2 * (std::pow(v, power) - 2) + b;
}

// In the second half (u - 1)(u - 3) - 1 is -1 at u = 1 and -2 at u = 2, giving b + c/2 and b + c.
double quadInOut(double t, double b, double c, double d) {
  const double u = t / (d / 2);
  if (u < 1) return c / 2 * u * u + b;
  return -c / 2 * ((u - 1) * (u - 3) - 1) + b;
}

double expoIn(double t, double b, double c, double d) {
  // The formula alone gives b + c/1024 at t = 0, so the start is returned exactly.
  return t == 0 ? b : c * std::pow(2.0, 10 * (t / d - 1)) + b;
}

double expoOut(double t, double b, double c, double d) {
  // Likewise the formula alone misses b + c at t = d by c/1024.
  return t == d ? b + c : c * (1 - std::pow(2.0, -10 * t / d)) + b;
}

double expoInOut(double t, double b, double c, double d) {
  if (t == 0) return b;
  if (t == d) return b + c;
  const double u = t / (d / 2);
  if (u < 1) return c / 2 * std::pow(2.0, 10 * (u - 1)) + b;
  return c / 2 * (2 - std::pow(2.0, -10 * (u - 1))) + b;
}

double circIn(double t, double b, double c, double d) {
  const double u = t / d;
  // The clamp keeps u within [0, 1], so the square root never receives a negative number.
  return -c * (std::sqrt(1 - u * u) - 1) + b;
}

double circOut(double t, double b, double c, double d) {
  const double u = t / d - 1;
  return c * std::sqrt(1 - u * u) + b;
}

double circInOut(double t, double b, double c, double d) {
  const double u = t / (d / 2);
  if (u < 1) return -c / 2 * (std::sqrt(1 - u * u) - 1) + b;
  const double v = u - 2;
  return c / 2 * (std::sqrt(1 - v * v) + 1) + b;
}

double backIn(double t, double b, double c, double d, double s) {
  const double u = t / d;
  return c * u * u * ((s + 1) * u - s) + b;
}

double backOut(double t, double b, double c, double d, double s) {
  const double u = t / d - 1;
  return c * (u * u * ((s + 1) * u + s) + 1) + b;
}

double backInOut(double t, double b, double c, double d, double s) {
  // The in-out form scales the overshoot by 1.525 for each half.
  const double s2 = s * 1.525;
  const double u = t / (d / 2);
  if (u < 1) return c / 2 * (u * u * ((s2 + 1) * u - s2)) + b;
  const double v = u - 2;
  return c / 2 * (v * v * ((s2 + 1) * v + s2) + 2) + b;
}

// Amplitude a and phase shift s of the elastic curves. An amplitude below the change
// would not reach the end value, so it is raised to the change.
struct ElasticShape {
  double a;
  double p;
  double s;
};

ElasticShape elasticShape(double c, double p, double amplitude) {
  // When the amplitude is raised to c, asin(c / a) is asin(1), a quarter of the period, which is
  // the p / 4 returned here. An amplitude of 0 (param1 left at 0) takes this path too.
  if (amplitude == 0 || amplitude < std::fabs(c)) return {c, p, p / 4};
  return {amplitude, p, p / kTwoPi * std::asin(c / amplitude)};
}

double elasticIn(double t, double b, double c, double d, double amplitude, double period) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // A period of 0 picks 0.3 of the duration; elasticInOut picks 0.45 instead.
  const ElasticShape e = elasticShape(c, period != 0 ? period : d * 0.3, amplitude);
  const double v = t / d - 1;
  return -(e.a * std::pow(2.0, 10 * v) * std::sin((v * d - e.s) * kTwoPi / e.p)) + b;
}

double elasticOut(double t, double b, double c, double d, double amplitude, double period) {
  if (t == 0) return b;
  if (t == d) return b + c;
  const ElasticShape e = elasticShape(c, period != 0 ? period : d * 0.3, amplitude);
  return e.a * std::pow(2.0, -10 * t / d) * std::sin((t - e.s) * kTwoPi / e.p) + c + b;
}

// The two ends are exact, as for the other elastic curves; the formula alone misses
// them by a thousandth of a percent.
double elasticInOut(double t, double b, double c, double d, double amplitude, double period) {
  if (t == 0) return b;
  if (t == d) return b + c;
  const ElasticShape e = elasticShape(c, period != 0 ? period : d * 0.45, amplitude);
  const double u = t / (d / 2);
  const double v = u - 1;
  const double wave = std::sin((v * d - e.s) * kTwoPi / e.p);
  if (u < 1) return -0.5 * e.a * std::pow(2.0, 10 * v) * wave + b;
  return e.a * std::pow(2.0, -10 * v) * wave * 0.5 + c + b;
}

double bounceOut(double t, double b, double c, double d) {
  double u = t / d;
  // Four parabolic arcs meet at u = 1, 2 and 2.5 over 2.75. Since 7.5625 is 2.75 squared, each arc
  // reaches 1 at its edges and dips to 0.75, 0.9375 and 0.984375 at its middle. At u = 1 the last
  // arc gives 7.5625 × (0.125/2.75)² + 0.984375 = 1, which lands exactly on b + c.
  if (u < 1 / 2.75) return c * (7.5625 * u * u) + b;
  if (u < 2 / 2.75) {
    u -= 1.5 / 2.75;
    return c * (7.5625 * u * u + 0.75) + b;
  }
  if (u < 2.5 / 2.75) {
    u -= 2.25 / 2.75;
    return c * (7.5625 * u * u + 0.9375) + b;
  }
  u -= 2.625 / 2.75;
  return c * (7.5625 * u * u + 0.984375) + b;
}

double bounceIn(double t, double b, double c, double d) {
  // Mirrors bounceOut in both time and value. At t = 0, bounceOut(d) is c, so the result is b.
  return c - bounceOut(d - t, 0, c, d) + b;
}

double bounceInOut(double t, double b, double c, double d) {
  // Each half runs a full bounce curve at double speed over half the change. The second half
  // starts from b + c/2.
  if (t < d / 2) return bounceIn(t * 2, 0, c, d) * 0.5 + b;
  return bounceOut(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

}  // namespace

double ease(int type, double t, double b, double c, double d, double param1, double param2) {
  // A zero, negative or not-a-number duration returns the end value without ever dividing by it.
  if (!(d > 0)) return b + c;
  // The negated test also sends a not-a-number time to 0.
  if (!(t > 0)) t = 0;
  if (t > d) t = d;
  const double s = param1 != 0 ? param1 : kDefaultOvershoot;
  switch (type) {
    case EASE_IN_QUAD:
      return powerIn(2, t, b, c, d);
    case EASE_OUT_QUAD:
      return -c * (t / d) * (t / d - 2) + b;
    case EASE_INOUT_QUAD:
      return quadInOut(t, b, c, d);
    case EASE_IN_CUBIC:
      return powerIn(3, t, b, c, d);
    case EASE_OUT_CUBIC:
      return powerOut(3, t, b, c, d);
    case EASE_INOUT_CUBIC:
      return powerInOut(3, t, b, c, d);
    case EASE_IN_QUART:
      return powerIn(4, t, b, c, d);
    case EASE_OUT_QUART:
      return powerOut(4, t, b, c, d);
    case EASE_INOUT_QUART:
      return powerInOut(4, t, b, c, d);
    case EASE_IN_QUINT:
      return powerIn(5, t, b, c, d);
    case EASE_OUT_QUINT:
      return powerOut(5, t, b, c, d);
    case EASE_INOUT_QUINT:
      return powerInOut(5, t, b, c, d);
    case EASE_IN_EXPO:
      return expoIn(t, b, c, d);
    case EASE_OUT_EXPO:
      return expoOut(t, b, c, d);
    case EASE_INOUT_EXPO:
      return expoInOut(t, b, c, d);
    case EASE_IN_CIRC:
      return circIn(t, b, c, d);
    case EASE_OUT_CIRC:
      return circOut(t, b, c, d);
    case EASE_INOUT_CIRC:
      return circInOut(t, b, c, d);
    case EASE_IN_SINE:
      return -c * std::cos(t / d * kHalfPi) + c + b;
    case EASE_OUT_SINE:
      return c * std::sin(t / d * kHalfPi) + b;
    case EASE_INOUT_SINE:
      return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
    case EASE_IN_BACK:
      return backIn(t, b, c, d, s);
    case EASE_OUT_BACK:
      return backOut(t, b, c, d, s);
    case EASE_INOUT_BACK:
      return backInOut(t, b, c, d, s);
    case EASE_IN_ELASTIC:
      return elasticIn(t, b, c, d, param1, param2);
    case EASE_OUT_ELASTIC:
      return elasticOut(t, b, c, d, param1, param2);
    case EASE_INOUT_ELASTIC:
      return elasticInOut(t, b, c, d, param1, param2);
    case EASE_IN_BOUNCE:
      return bounceIn(t, b, c, d);
    case EASE_OUT_BOUNCE:
      return bounceOut(t, b, c, d);
    case EASE_INOUT_BOUNCE:
      return bounceInOut(t, b, c, d);
    default:
      // Covers EASE_LINEAR and any type out of range.
      return c * t / d + b;
  }
}

bool easingFromName(const std::string& name, int& type) {
  if (name.empty()) {
    type = EASE_LINEAR;
    return false;
  }
  // "linear" is entry 0, so it is matched here like any other name.
  for (int candidate = 0; candidate < EASING_COUNT; ++candidate)
    if (name == kNames[candidate]) {
      type = candidate;
      return false;
    }
  return true;
}

const char* easingName(int type) {
  return type >= 0 && type < EASING_COUNT ? kNames[type] : kNames[0];
}

}  // namespace velmora
