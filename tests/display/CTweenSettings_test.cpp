// Reading layer tween tags, the property setters, completion actions and save records,
// and tween sequences ("tweenset" ... "/tweenset") run through the registry.
#include "display/CTweenSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/CTweenSequence.h"
#include "display/Easing.h"

namespace velmora {
namespace {

using Parameters = CTweenSettings::Parameters;

// Stands for a layer node: the six properties a tween can move.
struct FakeNode {
  // The defaults matter below: y stays 0 until a tween writes it, and the setter test tells the
  // fields apart only by the values they receive.
  float x = 0, y = 0, alpha = 1, xScale = 1, yScale = 1, rotate = 0;
  void setX(float v) { x = v; }
  void setY(float v) { y = v; }
  void setAlpha(float v) { alpha = v; }
  void setXScale(float v) { xScale = v; }
  void setYScale(float v) { yScale = v; }
  void setRotate(float v) { rotate = v; }
};

// The cases pin the unit rules. Alpha runs 0-255 and becomes 0-1 (255 gives 1), scales are percent
// (50 gives 0.5, 200 gives 2) and a trailing "px" is accepted. "time" wins over "msec" when both
// are given (20, not 300), and "msec" counts alone. A missing "from", an unreadable time or a
// non-finite value gives 0, and a time past int range saturates at INT32_MAX. The "param" name is
// case-sensitive: "Left", or no "param" at all, leaves TWEEN_NONE while from and to are still
// read.
TEST(CTweenSettingsTest, ReadsValuesInDisplayUnits) {
  struct Case {
    Parameters parameters;
    TweenProperty property;
    double from, to;
    int duration;
  };
  const Case cases[] = {
      {{{"param", "alpha"}, {"from", "0"}, {"to", "255"}, {"time", "1000"}}, TWEEN_ALPHA, 0, 1, 1000},
      {{{"param", "xscale"}, {"from", "50"}, {"to", "200"}, {"msec", "300"}}, TWEEN_XSCALE, 0.5, 2, 300},
      {{{"param", "yscale"}, {"to", "150"}, {"time", "20"}, {"msec", "300"}}, TWEEN_YSCALE, 0, 1.5, 20},
      {{{"param", "left"}, {"from", "-12.5"}, {"to", "600px"}}, TWEEN_LEFT, -12.5, 600, 0},
      {{{"param", "top"}, {"from", "inf"}, {"to", "nan"}, {"time", "99999999999"}},
       TWEEN_TOP,
       0,
       0,
       INT32_MAX},
      {{{"param", "rotate"}, {"to", "90"}, {"time", "abc"}}, TWEEN_ROTATE, 0, 90, 0},
      {{{"param", "Left"}, {"to", "90"}}, TWEEN_NONE, 0, 90, 0},
      {{{"to", "90"}}, TWEEN_NONE, 0, 90, 0},
  };
  for (const Case& c : cases) {
    const CTweenSettings s = CTweenSettings::read(c.parameters);
    // The property name tags each failure so the failing case can be told apart.
    const std::string name = s.propertyName();
    EXPECT_EQ(s.property(), c.property) << name;
    EXPECT_DOUBLE_EQ(s.from(), c.from) << name;
    EXPECT_DOUBLE_EQ(s.to(), c.to) << name;
    EXPECT_EQ(s.duration(), c.duration) << name;
  }
}

// Traced rules: "loop" beats "repeat" and clears any yoyo (loop 2, repeat 5, yoyo 1 gives 2 and
// 0). A negative count becomes -1, an endless run that records itself, as does "delete 1". An odd
// yoyo count ends where it began, so the saved value is "from" ("1", or "0" when from is missing),
// while an even count saves "to".
TEST(CTweenSettingsTest, ReadsRepetitionAndTheSaveRecord) {
  struct Case {
    Parameters parameters;
    int loops, yoyos;
    bool recordsItself;
    std::string recordValue;
  };
  const Case cases[] = {
      {{{"from", "1"}, {"to", "9"}}, 0, 0, false, "9"},
      {{{"from", "1"}, {"to", "9"}, {"loop", "2"}, {"repeat", "5"}, {"yoyo", "1"}}, 2, 0, false, "9"},
      {{{"from", "1"}, {"to", "9"}, {"repeat", "-1"}}, -1, 0, true, "9"},
      {{{"from", "1"}, {"to", "9"}, {"yoyo", "1"}}, 0, 1, false, "1"},
      {{{"from", "1"}, {"to", "9"}, {"yoyo", "2"}}, 0, 2, false, "9"},
      {{{"from", "1"}, {"yoyo", "3"}}, 0, 3, false, "1"},
      {{{"to", "9"}, {"yoyo", "3"}}, 0, 3, false, "0"},
      {{{"from", "1"}, {"to", "9"}, {"yoyo", "-7"}}, 0, -1, true, "9"},
      {{{"to", "9"}, {"delete", "1"}}, 0, 0, true, "9"},
      {{{"to", "9"}, {"delete", "0"}}, 0, 0, false, "9"},
  };
  for (const Case& c : cases) {
    const CTweenSettings s = CTweenSettings::read(c.parameters);
    EXPECT_EQ(s.loopCount(), c.loops);
    EXPECT_EQ(s.yoyoCount(), c.yoyos);
    EXPECT_EQ(s.recordsItself(), c.recordsItself) << c.loops << " " << c.yoyos;
    EXPECT_EQ(s.recordValue(), c.recordValue) << c.loops << " " << c.yoyos;
  }
}

// A misspelt ease name is kept for the warning, and the tween falls back to linear. The first
// update at 0 fixes the start, so 25 ms into a 100 ms run from 0 to 100 gives 25.
TEST(CTweenSettingsTest, UnknownEasingIsReportedAndTheTweenEasesLinearly) {
  const CTweenSettings known = CTweenSettings::read({{"ease", "easeout_bounce"}});
  EXPECT_EQ(known.easing(), EASE_OUT_BOUNCE);
  EXPECT_TRUE(known.easingWarning().empty());

  const CTweenSettings unknown = CTweenSettings::read(
      {{"ease", "easeout_bouncy"}, {"from", "0"}, {"to", "100"}, {"time", "100"}, {"param", "left"}});
  EXPECT_EQ(unknown.easing(), EASE_LINEAR);
  EXPECT_EQ(unknown.unknownEasing(), "easeout_bouncy");
  EXPECT_NE(unknown.easingWarning().find("easeout_bouncy"), std::string::npos);
  float x = -1;
  // An empty completion callback, so only the setter's effect is observed.
  auto tween = unknown.makeTween([&](float v) { x = v; }, {});
  tween->update(0);
  tween->update(25);
  EXPECT_FLOAT_EQ(x, 25);
}

// The priority is sync, then delete, then handler. A present "sync", even with an empty value,
// wins over "delete 1", and "delete yes" selects deletion like "1".
TEST(CTweenSettingsTest, CompletionFollowsSyncThenDeleteThenHandler) {
  struct Case {
    Parameters parameters;
    CTweenSettings::Completion completion;
  };
  const Case cases[] = {
      {{}, CTweenSettings::COMPLETE_NONE},
      {{{"sync", "0"}, {"delete", "0"}}, CTweenSettings::COMPLETE_NONE},
      {{{"sync", "1"}, {"delete", "1"}, {"label", "*a"}}, CTweenSettings::COMPLETE_SYNC},
      {{{"sync", ""}}, CTweenSettings::COMPLETE_SYNC},
      {{{"delete", "yes"}, {"label", "*a"}}, CTweenSettings::COMPLETE_DELETE},
      {{{"handler", "onEnd"}}, CTweenSettings::COMPLETE_HANDLER},
  };
  for (const Case& c : cases) EXPECT_EQ(CTweenSettings::read(c.parameters).completion(), c.completion);

  CTweenRegistry registry;
  std::vector<CTweenRegistry::Handler> reported;
  // The registry passes each handler record to this report; collecting the records shows which
  // parameters a handler completion passes on.
  registry.setEndReport([&](const CTweenRegistry::Handler& h) { reported.push_back(h); });
  int waits = 0, deletes = 0;
  auto endWait = [&] { ++waits; };
  auto deleteNode = [&] { ++deletes; };
  CTweenSettings::read({{"sync", "1"}}).makeCompletion(endWait, deleteNode, registry)();
  CTweenSettings::read({{"delete", "1"}}).makeCompletion(endWait, deleteNode, registry)();
  // A file and label with "call" make a handler completion, and the reported record keeps only
  // file and label, as checked below.
  CTweenSettings::read({{"file", "b.iet"}, {"label", "*end"}, {"call", "1"}})
      .makeCompletion(endWait, deleteNode, registry)();
  // Without sync, delete or handler parameters the completion is an empty function, so it is only
  // tested here, never called.
  EXPECT_FALSE(CTweenSettings::read({}).makeCompletion(endWait, deleteNode, registry));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(deletes, 1);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], (CTweenRegistry::Handler{{"file", "b.iet"}, {"label", "*end"}}));
}

// The loop relies on the property enumerators running from TWEEN_LEFT up to TWEEN_NONE in the
// order left, top, alpha, x scale, y scale, rotate. The value 0.25 + p shows which field each
// setter wrote; for example, alpha gets 2.25.
TEST(CTweenSettingsTest, SettersWriteTheirPropertyWhileTheNodeLives) {
  auto node = std::make_shared<FakeNode>();
  for (int p = TWEEN_LEFT; p < TWEEN_NONE; ++p)
    makePropertySetter(node, static_cast<TweenProperty>(p))(0.25f + p);
  EXPECT_EQ(node->x, 0.25f);
  EXPECT_EQ(node->y, 1.25f);
  EXPECT_EQ(node->alpha, 2.25f);
  EXPECT_EQ(node->xScale, 3.25f);
  EXPECT_EQ(node->yScale, 4.25f);
  EXPECT_EQ(node->rotate, 5.25f);
  // TWEEN_NONE has no setter, so an empty function comes back.
  EXPECT_FALSE(makePropertySetter(node, TWEEN_NONE));
  // The setter does not keep the node alive: once the last shared pointer is reset, calling it
  // writes nothing.
  auto setter = makePropertySetter(node, TWEEN_LEFT);
  node.reset();
  setter(7);  // the node is gone: nothing is written, nothing crashes
}

// applyFrom writes the start value before the run. The first registry update (3000) fixes the
// start, so 3500 is half of the 1000 ms run and alpha is 0.5. At 4000 the tween ends at 1 and
// leaves the registry.
TEST(CTweenSettingsTest, AlphaTagTweenMakesALayerOpaqueAfterOneSecond) {
  auto node = std::make_shared<FakeNode>();
  const CTweenSettings s = CTweenSettings::read(
      {{"id", "bg"}, {"param", "alpha"}, {"from", "0"}, {"to", "255"}, {"time", "1000"}});
  auto tween = s.makeTween(makePropertySetter(node, s.property()), {});
  tween->applyFrom();
  EXPECT_EQ(node->alpha, 0);
  CTweenRegistry registry;
  CTweenSequence closed;
  // A sequence that was never opened passes the tween straight to the registry and returns its
  // positive id.
  const int id = closed.start(std::move(tween), "bg", registry);
  EXPECT_GT(id, 0);
  registry.update(3000);
  registry.update(3500);
  EXPECT_FLOAT_EQ(node->alpha, 0.5f);
  registry.update(4000);
  EXPECT_EQ(node->alpha, 1);
  EXPECT_FALSE(registry.contains(id));
}

// open reports whether the sequence was already open. While it is open, start only queues and
// returns -1, nothing reaches the registry, and close registers the whole queue under one id.
TEST(CTweenSequenceTest, TweensOfASequenceRunOneAfterAnotherOnDifferentProperties) {
  auto node = std::make_shared<FakeNode>();
  CTweenRegistry registry;
  CTweenSequence sequence;
  EXPECT_FALSE(sequence.open());
  EXPECT_TRUE(sequence.open());  // already open: nothing changes
  const CTweenSettings left =
      CTweenSettings::read({{"param", "left"}, {"from", "0"}, {"to", "100"}, {"time", "100"}});
  const CTweenSettings top =
      CTweenSettings::read({{"param", "top"}, {"from", "10"}, {"to", "50"}, {"time", "100"}});
  int ends = 0;
  EXPECT_EQ(sequence.start(left.makeTween(makePropertySetter(node, left.property()), [&] { ++ends; }), "a",
                           registry),
            -1);
  EXPECT_EQ(
      sequence.start(top.makeTween(makePropertySetter(node, top.property()), [&] { ++ends; }), "b", registry),
      -1);
  // A second start naming "a" does not add "a" to the node list again, as the result of close
  // shows.
  sequence.start(left.makeTween({}, {}), "a", registry);
  EXPECT_EQ(registry.size(), 0u);
  std::vector<std::string> nodes;
  // close fills nodes with the ids of the queued tweens in start order and returns the registry id
  // of the sequence.
  const int id = sequence.close(registry, nodes);
  EXPECT_FALSE(sequence.isOpen());
  EXPECT_EQ(nodes, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(registry.contains(id));
  // Closing a sequence that is not open returns -1 and empties the output list.
  EXPECT_EQ(sequence.close(registry, nodes), -1);
  EXPECT_TRUE(nodes.empty());

  // The first tween starts at 1000, so 1050 is halfway and x is 50.
  registry.update(1000);
  registry.update(1050);
  EXPECT_EQ(node->x, 50);
  EXPECT_EQ(node->y, 0);  // the second has not started, its start value not applied
  registry.update(1150);  // the first ends late; the second starts in this same frame
  EXPECT_EQ(node->x, 100);
  EXPECT_EQ(node->y, 10);
  EXPECT_EQ(ends, 1);
  registry.update(1200);
  // The second tween started at 1150, not at the first one's planned end of 1100: 50 ms of 100 ms
  // from 10 to 50 gives 30.
  EXPECT_EQ(node->y, 30);
  registry.finish(id);  // like "lytweendel": every remaining tween jumps to its end
  // finish also runs the pending completion, so ends reaches 2.
  EXPECT_EQ(node->y, 50);
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(registry.contains(id));
}

// Discarding drops the queued tween unstarted: its start value is never applied and its completion
// never runs.
TEST(CTweenSequenceTest, DiscardDropsAnOpenSequenceWithoutRunningIt) {
  auto node = std::make_shared<FakeNode>();
  CTweenRegistry registry;
  CTweenSequence sequence;
  sequence.open();
  int ends = 0;
  // Built directly rather than from settings, so the completion is attached with setOnComplete.
  auto tween = std::make_unique<TTween<float>>(makePropertySetter(node, TWEEN_LEFT), 0, 9, 10);
  tween->setOnComplete([&] { ++ends; });
  sequence.start(std::move(tween), "a", registry);
  sequence.discard();
  EXPECT_FALSE(sequence.isOpen());
  EXPECT_EQ(node->x, 0);
  EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace velmora
