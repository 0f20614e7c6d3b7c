// Every easing curve against its formula written out here on its own, at the quarters of
// a run, with a falling and a rising change; the ends of every curve; the names.
#include "display/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace velmora {
namespace {

using Curve = std::function<double(double t, double b, double c, double d)>;

constexpr double kPi = 3.1415927;
constexpr double kHalfPi = 1.5707964;
constexpr double kTwoPi = 6.2831855;

double bounceOutFormula(double t, double b, double c, double d) {
  t /= d;
  if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return c * (7.5625 * t * t + .75) + b;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return c * (7.5625 * t * t + .9375) + b;
  }
  t -= 2.625 / 2.75;
  return c * (7.5625 * t * t + .984375) + b;
}

double bounceInFormula(double t, double b, double c, double d) {
  return c - bounceOutFormula(d - t, 0, c, d) + b;
}

// Elastic amplitude and phase: a given amplitude below the change is replaced by it.
void elasticShape(double c, double p, double given, double& a, double& s) {
  if (given == 0 || given < std::fabs(c)) {
    a = c;
    s = p / 4;
  } else {
    a = given;
    s = p / kTwoPi * std::asin(c / a);
  }
}

Curve elasticIn(double given, double period) {
  return [=](double t, double b, double c, double d) {
    if (t == 0) return b;
    if ((t /= d) == 1) return b + c;
    const double p = period ? period : d * .3;
    double a, s;
    elasticShape(c, p, given, a, s);
    t -= 1;
    return -(a * std::pow(2, 10 * t) * std::sin((t * d - s) * kTwoPi / p)) + b;
  };
}

Curve elasticOut(double given, double period) {
  return [=](double t, double b, double c, double d) {
    if (t == 0) return b;
    if ((t /= d) == 1) return b + c;
    const double p = period ? period : d * .3;
    double a, s;
    elasticShape(c, p, given, a, s);
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * kTwoPi / p) + c + b;
  };
}

Curve elasticInOut(double given, double period) {
  return [=](double t, double b, double c, double d) {
    if (t == 0) return b;
    if ((t /= d / 2) == 2) return b + c;
    const double p = period ? period : d * .45;
    double a, s;
    elasticShape(c, p, given, a, s);
    if (t < 1) {
      t -= 1;
      return -.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - s) * kTwoPi / p)) + b;
    }
    t -= 1;
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * kTwoPi / p) * .5 + c + b;
  };
}

Curve backIn(double s) {
  return [=](double t, double b, double c, double d) {
    t /= d;
    return c * t * t * ((s + 1) * t - s) + b;
  };
}

Curve backOut(double s) {
  return [=](double t, double b, double c, double d) {
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
  };
}

Curve backInOut(double s) {
  return [=](double t, double b, double c, double d) {
    const double k = s * 1.525;
    if ((t /= d / 2) < 1) return c / 2 * (t * t * ((k + 1) * t - k)) + b;
    t -= 2;
    return c / 2 * (t * t * ((k + 1) * t + k) + 2) + b;
  };
}

struct Named {
  const char* name;
  Curve formula;
};

// Index = type number.
std::vector<Named> curves(double param1, double param2) {
  const double s = param1 ? param1 : 1.70158;
  return {
      {"linear", [](double t, double b, double c, double d) { return c * t / d + b; }},
      {"easein_quad",
       [](double t, double b, double c, double d) {
         t /= d;
         return c * t * t + b;
       }},
      {"easeout_quad",
       [](double t, double b, double c, double d) {
         t /= d;
         return -c * t * (t - 2) + b;
       }},
      {"easeinout_quad",
       [](double t, double b, double c, double d) {
         if ((t /= d / 2) < 1) return c / 2 * t * t + b;
         --t;
         return -c / 2 * (t * (t - 2) - 1) + b;
       }},
      {"easein_cubic",
       [](double t, double b, double c, double d) {
         t /= d;
         return c * t * t * t + b;
       }},
      {"easeout_cubic",
       [](double t, double b, double c, double d) {
         t = t / d - 1;
         return c * (t * t * t + 1) + b;
       }},
      {"easeinout_cubic",
       [](double t, double b, double c, double d) {
         if ((t /= d / 2) < 1) return c / 2 * t * t * t + b;
         t -= 2;
         return c / 2 * (t * t * t + 2) + b;
       }},
      {"easein_quart",
       [](double t, double b, double c, double d) {
         t /= d;
         return c * t * t * t * t + b;
       }},
      {"easeout_quart",
       [](double t, double b, double c, double d) {
         t = t / d - 1;
         return -c * (t * t * t * t - 1) + b;
       }},
      {"easeinout_quart",
       [](double t, double b, double c, double d) {
         if ((t /= d / 2) < 1) return c / 2 * t * t * t * t + b;
         t -= 2;
         return -c / 2 * (t * t * t * t - 2) + b;
       }},
      {"easein_quint",
       [](double t, double b, double c, double d) {
         t /= d;
         return c * t * t * t * t * t + b;
       }},
      {"easeout_quint",
       [](double t, double b, double c, double d) {
         t = t / d - 1;
         return c * (t * t * t * t * t + 1) + b;
       }},
      {"easeinout_quint",
       [](double t, double b, double c, double d) {
         if ((t /= d / 2) < 1) return c / 2 * t * t * t * t * t + b;
         t -= 2;
         return c / 2 * (t * t * t * t * t + 2) + b;
       }},
      {"easein_expo", [](double t, double b, double c,
                         double d) { return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b; }},
      {"easeout_expo", [](double t, double b, double c,
                          double d) { return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b; }},
      {"easeinout_expo",
       [](double t, double b, double c, double d) {
         if (t == 0) return b;
         if (t == d) return b + c;
         if ((t /= d / 2) < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
         return c / 2 * (-std::pow(2, -10 * --t) + 2) + b;
       }},
      {"easein_circ",
       [](double t, double b, double c, double d) {
         t /= d;
         return -c * (std::sqrt(1 - t * t) - 1) + b;
       }},
      {"easeout_circ",
       [](double t, double b, double c, double d) {
         t = t / d - 1;
         return c * std::sqrt(1 - t * t) + b;
       }},
      {"easeinout_circ",
       [](double t, double b, double c, double d) {
         if ((t /= d / 2) < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
         t -= 2;
         return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
       }},
      {"easein_sine",
       [](double t, double b, double c, double d) { return -c * std::cos(t / d * kHalfPi) + c + b; }},
      {"easeout_sine",
       [](double t, double b, double c, double d) { return c * std::sin(t / d * kHalfPi) + b; }},
      {"easeinout_sine",
       [](double t, double b, double c, double d) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }},
      {"easein_back", backIn(s)},
      {"easeout_back", backOut(s)},
      {"easeinout_back", backInOut(s)},
      {"easein_elastic", elasticIn(param1, param2)},
      {"easeout_elastic", elasticOut(param1, param2)},
      {"easeinout_elastic", elasticInOut(param1, param2)},
      {"easein_bounce", bounceInFormula},
      {"easeout_bounce", bounceOutFormula},
      {"easeinout_bounce",
       [](double t, double b, double c, double d) {
         if (t < d / 2) return bounceInFormula(t * 2, 0, c, d) * .5 + b;
         return bounceOutFormula(t * 2 - d, 0, c, d) * .5 + c * .5 + b;
       }},
  };
}

TEST(EasingTest, EveryCurveFollowsItsFormulaAtTheQuarters) {
  struct Run {
    double b, c, d, param1, param2;
  };
  // A rising and a falling change, the curves' default shapes and given ones (an
  // amplitude above the change, so the elastic phase comes from asin).
  const Run runs[] = {{10, 600, 1000, 0, 0}, {255, -200, 400, 0, 0}, {-30, 80, 1000, 2.5, 150}};
  for (const Run& run : runs) {
    const auto table = curves(run.param1, run.param2);
    ASSERT_EQ(table.size(), static_cast<size_t>(EASING_COUNT));
    for (int type = 0; type < EASING_COUNT; ++type)
      for (double quarter : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double t = run.d * quarter;
        const double expected = table[type].formula(t, run.b, run.c, run.d);
        EXPECT_NEAR(ease(type, t, run.b, run.c, run.d, run.param1, run.param2), expected, 1e-9)
            << table[type].name << " t=" << t << " b=" << run.b << " c=" << run.c;
      }
  }
}

TEST(EasingTest, EveryCurveStartsAtTheStartAndEndsAtTheEnd) {
  for (int type = 0; type < EASING_COUNT; ++type) {
    EXPECT_NEAR(ease(type, 0, 40, 560, 1000), 40, 1e-4) << easingName(type);
    EXPECT_NEAR(ease(type, 1000, 40, 560, 1000), 600, 1e-4) << easingName(type);
  }
}

TEST(EasingTest, BackDipsBelowTheStartAndElasticOvershootsTheEnd) {
  EXPECT_LT(ease(EASE_IN_BACK, 200, 0, 600, 1000), 0);
  EXPECT_GT(ease(EASE_OUT_BACK, 800, 0, 600, 1000), 600);
  bool overshoots = false;
  for (int t = 0; t <= 1000; t += 10) overshoots |= ease(EASE_OUT_ELASTIC, t, 0, 600, 1000) > 600;
  EXPECT_TRUE(overshoots);
}

TEST(EasingTest, TimeOutsideTheRunAndEmptyRunsAreHeldAtTheEnds) {
  for (int type = 0; type < EASING_COUNT; ++type) {
    EXPECT_NEAR(ease(type, -50, 40, 560, 1000), 40, 1e-4) << easingName(type);
    EXPECT_NEAR(ease(type, 5000, 40, 560, 1000), 600, 1e-4) << easingName(type);
    EXPECT_EQ(ease(type, 0, 40, 560, 0), 600) << easingName(type);
    EXPECT_FALSE(std::isnan(ease(type, 500, 40, 0, 1000))) << easingName(type);
  }
  EXPECT_EQ(ease(99, 250, 0, 600, 1000), 150);  // unknown types ease linearly
  EXPECT_EQ(ease(-1, 250, 0, 600, 1000), 150);
}

TEST(EasingTest, NamesMapToTypesAndUnknownNamesChangeNothing) {
  for (int type = 0; type < EASING_COUNT; ++type) {
    int found = -1;
    EXPECT_FALSE(easingFromName(easingName(type), found)) << easingName(type);
    EXPECT_EQ(found, type);
  }
  int type = EASE_OUT_BOUNCE;
  EXPECT_FALSE(easingFromName("", type));
  EXPECT_EQ(type, EASE_LINEAR);
  for (const char* unknown : {"easein", "EaseIn_Quad", "easein_quad ", "bounce", "none"}) {
    type = EASE_IN_SINE;
    EXPECT_TRUE(easingFromName(unknown, type)) << unknown;
    EXPECT_EQ(type, EASE_IN_SINE) << unknown;
  }
  EXPECT_STREQ(easingName(EASE_INOUT_ELASTIC), "easeinout_elastic");
  EXPECT_STREQ(easingName(31), "linear");
}

}  // namespace
}  // namespace velmora
