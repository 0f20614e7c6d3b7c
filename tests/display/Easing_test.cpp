// Every easing curve against reference values computed from the textbook curves, with
// default and given shapes and scaled runs; the ends, the overshoots, the names.
#include "display/Easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace velmora {
namespace {

struct Reference {
  int type;
  double param1, param2;
  double x;      // progress through a run of 1000 ms
  double value;  // with a change of 1 from 0
};

// Computed once from the textbook curves by easing/reference.py.
const Reference kReference[] = {
#include "easing/EasingReference.inc"
};

// The engine keeps the single-precision constants (pi among them) its curves always
// used; that moves a value by well under a millionth of the change.
constexpr double kTolerance = 1e-6;

TEST(EasingTest, EveryCurveMatchesTheReferenceValues) {
  for (const Reference& r : kReference) {
    EXPECT_NEAR(ease(r.type, r.x * 1000, 0, 1, 1000, r.param1, r.param2), r.value, kTolerance)
        << easingName(r.type) << " x=" << r.x << " param1=" << r.param1;
  }
}

TEST(EasingTest, TheDefaultCurvesScaleWithStartChangeAndDuration) {
  // A falling change over another duration: b + c * f(x).
  for (const Reference& r : kReference) {
    if (r.param1 != 0 || r.param2 != 0) continue;
    EXPECT_NEAR(ease(r.type, r.x * 400, 255, -200, 400), 255 - 200 * r.value, 200 * kTolerance)
        << easingName(r.type) << " x=" << r.x;
  }
}

TEST(EasingTest, EveryCurveStartsAtTheStartAndEndsAtTheEnd) {
  for (int type = 0; type < EASING_COUNT; ++type) {
    EXPECT_NEAR(ease(type, 0, 40, 560, 1000), 40, 1e-4) << easingName(type);
    EXPECT_NEAR(ease(type, 1000, 40, 560, 1000), 600, 1e-4) << easingName(type);
  }
}

TEST(EasingTest, OvershootsReachTheirTextbookExtremes) {
  // The default back constant makes the curves overshoot by a tenth of the change; the
  // bounce curves stay within the run; elastic out swings past the end.
  double backInLow = 0, backOutHigh = 0, backInOutLow = 0, bounceLow = 1, bounceHigh = 0, elasticHigh = 0;
  for (int t = 0; t <= 10000; ++t) {
    backInLow = std::min(backInLow, ease(EASE_IN_BACK, t, 0, 1, 10000));
    backOutHigh = std::max(backOutHigh, ease(EASE_OUT_BACK, t, 0, 1, 10000));
    backInOutLow = std::min(backInOutLow, ease(EASE_INOUT_BACK, t, 0, 1, 10000));
    for (int type : {EASE_IN_BOUNCE, EASE_OUT_BOUNCE, EASE_INOUT_BOUNCE}) {
      bounceLow = std::min(bounceLow, ease(type, t, 0, 1, 10000));
      bounceHigh = std::max(bounceHigh, ease(type, t, 0, 1, 10000));
    }
    elasticHigh = std::max(elasticHigh, ease(EASE_OUT_ELASTIC, t, 0, 1, 10000));
  }
  EXPECT_NEAR(backInLow, -0.1, 1e-4);
  EXPECT_NEAR(backOutHigh, 1.1, 1e-4);
  EXPECT_NEAR(backInOutLow, -0.1, 1e-3);  // its larger constant gives a tenth too
  EXPECT_GE(bounceLow, -1e-9);
  EXPECT_LE(bounceHigh, 1 + 1e-9);
  EXPECT_GT(elasticHigh, 1.3);  // the first swing of the damped wave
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
