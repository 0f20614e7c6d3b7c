// The "mouse" tag's cursor rules against a recording cursor, its parameters, the
// mapping from the screen layout to game coordinates, and window events reaching the
// input.
#include "input/CMouseCursor.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "input/CScriptedInputSource.h"
#include "input/CVelmoraInput.h"

namespace velmora {
namespace {

// Records the last show or hide request and every warp in order. The cursor starts shown.
class RecordingCursor : public ICursorControl {
 public:
  void showCursor(bool show) override { shown = show; }
  void warpMouse(TPoint<int> client) override { warps.push_back(client); }
  bool shown = true;
  std::vector<TPoint<int>> warps;
};

class CMouseCursorTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingCursor> m_control = std::make_shared<RecordingCursor>();
  CMouseCursor m_cursor{m_control};
};

TEST_F(CMouseCursorTest, AutoHideAfterStillnessAndMovementShowsAgain) {
  // With a 1000 ms delay, hiding counts from the last movement. A move at 6000 keeps the cursor
  // shown at 6999 and hides it at exactly 7000. Any later movement shows it at once.
  m_cursor.setAutoHide(1000);
  // No movement noted yet: nothing to measure from.
  m_cursor.update(5000);
  EXPECT_TRUE(m_control->shown);
  m_cursor.onMouseMoved(6000);
  m_cursor.update(6999);
  EXPECT_TRUE(m_control->shown);
  m_cursor.update(7000);
  EXPECT_FALSE(m_control->shown);
  EXPECT_FALSE(m_cursor.isShown());
  m_cursor.onMouseMoved(7100);
  EXPECT_TRUE(m_control->shown);
  // Turning the automatic hiding off shows the cursor and stops hiding it.
  m_cursor.update(8100);
  EXPECT_FALSE(m_control->shown);
  // Setting the delay to 0 shows the cursor at once, and it stays shown through 11000 ms of
  // stillness.
  m_cursor.setAutoHide(0);
  EXPECT_TRUE(m_control->shown);
  m_cursor.onMouseMoved(9000);
  m_cursor.update(20000);
  EXPECT_TRUE(m_control->shown);
}

TEST_F(CMouseCursorTest, HiddenOnRequestStaysHiddenWhileTheMouseMoves) {
  m_cursor.setAutoHide(500);
  // A requested hide outlasts movement. Once it is lifted, automatic hiding resumes: a move at 900
  // leads to a hide at 1400.
  m_cursor.setHidden(true);
  EXPECT_FALSE(m_control->shown);
  m_cursor.onMouseMoved(100);
  m_cursor.update(700);
  m_cursor.onMouseMoved(800);
  EXPECT_FALSE(m_control->shown);
  m_cursor.setHidden(false);
  EXPECT_TRUE(m_control->shown);
  m_cursor.onMouseMoved(900);
  m_cursor.update(1400);
  EXPECT_FALSE(m_control->shown);
}

TEST_F(CMouseCursorTest, MovesThePointerThroughTheInputMapping) {
  CVelmoraInput input(std::make_shared<CScriptedInputSource>());
  // A 1280-wide game shown 640 wide below a 60-pixel bar: game 2 pixels per client pixel.
  input.setScreenLayout(1280, 0.0f, 60.0f, 640.0f);
  m_cursor.moveTo(input, 640.0f, 361.0f);
  m_cursor.moveTo(input, 1.0f, 0.0f);
  ASSERT_EQ(m_control->warps.size(), 2u);
  EXPECT_EQ(m_control->warps[0], TPoint<int>(320, 240));  // 361 / 2 + 60 = 240.5, rounded down
  EXPECT_EQ(m_control->warps[1], TPoint<int>(0, 60));
}

TEST(MouseTagTest, ParametersAreAppliedTogetherOrNotAtAll) {
  const char* const kBothNeeded = "leftとtopパラメータは両方必要です。";
  const char* const kBadLeft = "leftパラメータが不正です。";
  const char* const kBadTop = "topパラメータが不正です。";
  const char* const kBadAutoHide = "autohideパラメータが不正です。";
  const char* const kNothing = "left、top、hide、autohideのいずれかのパラメータが必要です。";
  struct Case {
    const char* name;
    std::map<std::string, std::string> parameters;
    std::vector<std::string> errors;
    std::vector<TPoint<int>> warps;
    bool shown;
    int autoHide;
  };
  // Every case starts hidden on request with an automatic hiding of 300 ms, in a
  // 1280-wide game shown 640 wide below a 60-pixel bar.
  const Case cases[] = {
      {"move", {{"left", "640"}, {"top", "361"}}, {}, {{320, 240}}, false, 300},
      {"blanks and fractions", {{"left", " 3.9 "}, {"top", "0"}}, {}, {{1, 60}}, false, 300},
      {"left alone", {{"left", "10"}}, {kBothNeeded}, {}, false, 300},
      {"top alone", {{"top", "10"}}, {kBothNeeded}, {}, false, 300},
      {"left not a number", {{"left", "abc"}, {"top", "1"}}, {kBadLeft}, {}, false, 300},
      {"top with a unit", {{"left", "1"}, {"top", "2px"}}, {kBadTop}, {}, false, 300},
      {"left empty", {{"left", ""}, {"top", "2"}}, {kBadLeft}, {}, false, 300},
      {"left beyond any screen", {{"left", "1e30"}, {"top", "0"}}, {kBadLeft}, {}, false, 300},
      {"not a number", {{"left", "nan"}, {"top", "inf"}}, {kBadLeft, kBadTop}, {}, false, 300},
      {"hide 0 shows", {{"hide", "0"}}, {}, {}, true, 300},
      {"any other hide value hides", {{"hide", "no"}}, {}, {}, false, 300},
      {"autohide 0 shows and stops", {{"autohide", "0"}}, {}, {}, true, 0},
      {"hide wins over autohide 0", {{"autohide", "0"}, {"hide", "1"}}, {}, {}, false, 0},
      {"new delay", {{"autohide", "1500"}}, {}, {}, false, 1500},
      {"negative delay", {{"autohide", "-1"}}, {kBadAutoHide}, {}, false, 300},
      {"delay with a fraction", {{"autohide", "1.5"}}, {kBadAutoHide}, {}, false, 300},
      {"a faulty part stops the rest",
       {{"left", "5"}, {"top", "6"}, {"hide", "0"}, {"autohide", "x"}},
       {kBadAutoHide},
       {},
       false,
       300},
      {"nothing to do", {{"id", "5"}}, {kNothing}, {}, false, 300},
  };
  CVelmoraInput input(std::make_shared<CScriptedInputSource>());
  input.setScreenLayout(1280, 0.0f, 60.0f, 640.0f);
  // Each case uses a new cursor that starts hidden with a 300 ms delay. So the shown flag and the
  // delay change only when the tag is applied.
  for (const Case& c : cases) {
    auto control = std::make_shared<RecordingCursor>();
    CMouseCursor cursor(control);
    cursor.setAutoHide(300);
    cursor.setHidden(true);
    // runTag returns every message in order. When a message is returned, nothing is applied: no
    // warp, no change to hiding and no new delay. "left 3.9" maps to 3.9 / 2 = 1.95, which
    // truncates to 1.
    const std::vector<const char*> messages = cursor.runTag(c.parameters, input);
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.end()), c.errors) << c.name;
    EXPECT_EQ(control->warps, c.warps) << c.name;
    EXPECT_EQ(control->shown, c.shown) << c.name;
    EXPECT_EQ(cursor.autoHideDelay(), c.autoHide) << c.name;
  }
}

TEST(MouseTagTest, MovesFarOutsideTheWindowStayDefined) {
  // A tiny scale puts the client point past the int range: it is clamped.
  CVelmoraInput input(std::make_shared<CScriptedInputSource>());
  // The point 1e8 ÷ 1e-6 is far outside the int range, so the results clamp to INT_MAX and
  // INT_MIN.
  input.setScale(1e-6f);
  EXPECT_EQ(input.toClientPoint(1e8f, -1e8f), TPoint<int>(INT_MAX, INT_MIN));
}

TEST(ScreenLayoutTest, ClientPointsMapToGamePointsWithSideBars) {
  struct Case {
    const char* name;
    int gameWidth;
    float viewX, viewY, viewWidth;
    TPoint<int> client;
    float gameX, gameY;
  };
  // The scale is gameWidth ÷ viewWidth. On the left bar, 800 / 1440 gives (60 − 240) × 0.556 =
  // −100 and 540 × 0.556 = 300. With bars above and below, 2/3 gives 960 → 640 and (600 − 60) →
  // 360.
  const Case cases[] = {
      {"same size", 800, 0, 0, 800, {799, 599}, 799, 599},
      {"full screen, bars left and right", 800, 240, 0, 1440, {240, 0}, 0, 0},
      {"full screen, far corner", 800, 240, 0, 1440, {1680, 1080}, 800, 600},
      {"on the left bar", 800, 240, 0, 1440, {60, 540}, -100, 300},
      {"bars above and below", 1280, 0, 60, 1920, {960, 600}, 640, 360},
      {"window shrunk to fit", 1920, 0, 0, 1280, {640, 360}, 960, 540},
      {"sides cut: the picture overhangs the screen", 800, 0, -180, 1920, {960, 540}, 400, 300},
  };
  for (const Case& c : cases) {
    auto source = std::make_shared<CScriptedInputSource>();
    CVelmoraInput input(source);
    input.setScreenLayout(c.gameWidth, c.viewX, c.viewY, c.viewWidth);
    source->setCursor(c.client.x, c.client.y);
    input.update(1000);
    EXPECT_NEAR(input.getMousePoint().x, c.gameX, 0.01f) << c.name;
    EXPECT_NEAR(input.getMousePoint().y, c.gameY, 0.01f) << c.name;
    EXPECT_EQ(input.getMousePointClient(), c.client) << c.name;
    // And back: the game point lands on the same client pixel.
    EXPECT_EQ(input.toClientPoint(c.gameX, c.gameY), c.client) << c.name;
  }
  // A layout without size (a minimised window) keeps the mapping.
  CVelmoraInput input(std::make_shared<CScriptedInputSource>());
  input.setScreenLayout(800, 240, 0, 1440);
  // A zero view width or zero game width is ignored, so the earlier 800/1440 scale and 240 offset
  // remain.
  input.setScreenLayout(800, 0, 0, 0);
  input.setScreenLayout(0, 0, 0, 1440);
  EXPECT_NEAR(input.getScale(), 800.0f / 1440.0f, 1e-6f);
  EXPECT_EQ(input.getOffsetX(), 240.0f);
}

TEST(WindowInputEventTest, OneNotchPerWheelEventAndMovementReachesTheCursor) {
  auto source = std::make_shared<CScriptedInputSource>();
  CVelmoraInput input(source);
  auto control = std::make_shared<RecordingCursor>();
  CMouseCursor cursor(control);
  struct Case {
    int notches;
    bool away, towards;
  };
  const Case cases[] = {
      {1, true, false}, {-1, false, true}, {2, false, false}, {-3, false, false}, {0, false, false}};
  for (const Case& c : cases) {
    // reset clears any notch left by the previous case, so each case sees only its own event. Only
    // ±1 maps to a wheel code; 2, −3 and 0 set none.
    input.reset();
    platform::WindowEvent wheel;
    wheel.type = platform::WindowEvent::MOUSE_WHEEL;
    wheel.wheel = c.notches;
    applyWindowInputEvent(wheel, input, &cursor, 0);
    input.update(1000);
    EXPECT_EQ(input.isDown(KEY_WHEEL_UP), c.away) << c.notches;
    EXPECT_EQ(input.isDown(KEY_WHEEL_DOWN), c.towards) << c.notches;
  }
  cursor.setAutoHide(100);
  platform::WindowEvent move;
  move.type = platform::WindowEvent::MOUSE_MOVE;
  // The move at 50, with a 100 ms delay, hides the cursor at 150. A move with no cursor changes
  // nothing, and the same move with the cursor shows it again.
  applyWindowInputEvent(move, input, &cursor, 50);
  cursor.update(150);
  EXPECT_FALSE(control->shown);
  applyWindowInputEvent(move, input, nullptr, 200);  // no cursor: nothing to tell
  applyWindowInputEvent(move, input, &cursor, 200);
  EXPECT_TRUE(control->shown);
}

}  // namespace
}  // namespace velmora
