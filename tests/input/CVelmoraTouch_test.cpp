// Timed finger sequences in, injected key codes out: taps of one, two and three
// fingers, the two-finger window, flicks at and past the sensitivity and the time
// limit, the touch hold, the contact limit and events of ids that never went down.
#include "input/CVelmoraTouch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/CScriptedInputSource.h"
#include "input/CVelmoraInput.h"

namespace velmora {
namespace {

// One scripted finger event. Its time goes to touchDown, touchMove or touchUp unchanged, and x and
// y become the client point of that call.
struct TFinger {
  std::uint32_t time;
  TTouchEvent::Kind kind;
  int id;
  int x, y;
};

// A case passes when the decided codes of every frame, joined by single spaces, match the string
// exactly, so an empty string means no code was decided at all. touchHold and maximumContacts go
// to setUseTouchHold and setUseMultiTouch, and -1 is what a case passes when it names no contact
// limit.
struct TGestureCase {
  const char* name;
  std::vector<TFinger> fingers;
  std::string decided;  // codes decided, in frame order, separated by spaces
  bool touchHold = false;
  int maximumContacts = -1;
};

// Runs 16 ms frames past the last event; each event is applied in the first frame at or
// after its time, with its own time. Returns the decided gesture codes.
std::string run(const TGestureCase& test) {
  auto source = std::make_shared<CScriptedInputSource>();
  CVelmoraInput input(source);
  CVelmoraTouch touch(input);
  // The touch object lives on this stack frame, so the shared_ptr gets an empty deleter; a default
  // deleter would delete a stack object when the input released it.
  input.setTouchSource(std::shared_ptr<ITouchSource>(&touch, [](ITouchSource*) {}));
  touch.setUseTouchHold(test.touchHold);
  touch.setUseMultiTouch(test.maximumContacts);
  std::string decided;
  std::size_t next = 0;
  // Frames run 200 ms past the last event, so any code decided after the final UP still lands in a
  // frame that is read.
  const std::uint32_t end = test.fingers.back().time + 200;
  for (std::uint32_t now = 0; now <= end; now += 16) {
    // Events carry their own time, not the frame's. The DOWN at 499 ms is applied in the frame at
    // 512 yet still reports 499, so the two-finger window is judged on event times: 499 gives 139
    // and 500 gives 1.
    for (; next < test.fingers.size() && test.fingers[next].time <= now; ++next) {
      const TFinger& f = test.fingers[next];
      TTouchEvent event{f.kind, f.id, TPoint<int>(f.x, f.y)};
      if (f.kind == TTouchEvent::DOWN) touch.touchDown(f.id, event.client, f.time);
      if (f.kind == TTouchEvent::MOVE) touch.touchMove(f.id, event.client, f.time);
      if (f.kind == TTouchEvent::UP) touch.touchUp(f.id, event.client, f.time);
    }
    // The touch object is updated before the input, the same order the fixture's frame() uses, and
    // decided codes are read only after both.
    touch.update(now);
    input.update(static_cast<int>(now));
    // Only the codes the table expects are polled: 1 for a tap, 139 and 140 for two and three
    // fingers, 143 for the hold, and 151 to 154 for flicks up, right, down and left. A code
    // decided in two frames appears twice, so "1 1" would not match "1".
    for (int code : {1, 139, 140, 143, 151, 152, 153, 154})
      if (input.isDecide(code)) decided += (decided.empty() ? "" : " ") + std::to_string(code);
  }
  return decided;
}

constexpr auto D = TTouchEvent::DOWN;
constexpr auto M = TTouchEvent::MOVE;
constexpr auto U = TTouchEvent::UP;

// A quick horizontal or vertical swipe of (dx, dy) pixels finished after ms.
std::vector<TFinger> swipe(int dx, int dy, std::uint32_t ms) {
  // Starts at (200, 200), is halfway at ms/2 and reaches the end one ms before the UP at the same
  // point. For example, swipe(-50, 0, 200) moves to (175, 200) at 100, to (150, 200) at 199, and
  // lifts at 200.
  return {{0, D, 0, 200, 200},
          {ms / 2, M, 0, 200 + dx / 2, 200 + dy / 2},
          {ms - 1, M, 0, 200 + dx, 200 + dy},
          {ms, U, 0, 200 + dx, 200 + dy}};
}

TEST(CVelmoraTouchTest, GestureTable) {
  // The rows sit on both sides of each limit. 41 px flicks while 40 px is a tap, a swipe ending at
  // 500 ms flicks while 501 ms is a tap, and an 11 px wander breaks the hold.
  const std::vector<TGestureCase> cases = {
      {"one-finger tap", {{0, D, 0, 10, 10}, {80, U, 0, 10, 10}}, "1"},
      {"two fingers 499 ms apart",
       {{0, D, 0, 10, 10}, {499, D, 1, 50, 50}, {600, U, 1, 50, 50}, {610, U, 0, 10, 10}},
       "139"},
      {"two fingers 500 ms apart stay one finger",
       {{0, D, 0, 10, 10}, {500, D, 1, 50, 50}, {600, U, 1, 50, 50}, {610, U, 0, 10, 10}},
       "1"},
      {"three fingers",
       {{0, D, 0, 10, 10},
        {30, D, 1, 50, 50},
        {60, D, 2, 90, 90},
        {100, U, 2, 0, 0},
        {110, U, 1, 0, 0},
        {120, U, 0, 0, 0}},
       "140"},
      {"flick left 50 px", swipe(-50, 0, 200), "154"},
      {"flick right 41 px", swipe(41, 0, 200), "152"},
      {"flick up", swipe(0, -60, 300), "151"},
      {"flick down", swipe(0, 60, 300), "153"},
      {"40 px is a tap", swipe(-40, 0, 200), "1"},
      {"30 px is a tap", swipe(0, 30, 200), "1"},
      {"flick at 500 ms", swipe(-60, 0, 500), "154"},
      {"swipe at 501 ms is a tap", swipe(-60, 0, 501), "1"},
      {"hold past a second", {{0, D, 0, 100, 100}, {600, M, 0, 105, 95}, {1300, U, 0, 105, 95}}, "143", true},
      {"hold while switched off is a tap", {{0, D, 0, 100, 100}, {1300, U, 0, 100, 100}}, "1", false},
      {"11 px wander is no hold",
       {{0, D, 0, 100, 100}, {600, M, 0, 111, 100}, {1300, U, 0, 111, 100}},
       "1",
       true},
      {"dragged away and stopped is no hold",
       {{0, D, 0, 100, 100}, {100, M, 0, 100, 100}, {200, M, 0, 100, 300}, {1300, U, 0, 100, 300}},
       "1",
       true},
      {"second finger beyond the limit is ignored",
       {{0, D, 0, 10, 10}, {100, D, 1, 50, 50}, {200, U, 1, 50, 50}, {300, U, 0, 10, 10}},
       "1",
       false,
       1},
      {"ids never seen going down", {{0, M, 7, 10, 10}, {50, U, 8, 10, 10}, {60, U, 7, 0, 0}}, ""},
  };
  // run builds a fresh input and touch object for each case, so no finger state carries from one
  // row to the next.
  for (const TGestureCase& test : cases) EXPECT_EQ(run(test), test.decided) << test.name;
}

// Members are built in declaration order, so the input exists before the touch object that takes
// it in its constructor.
class CVelmoraTouchStateTest : public ::testing::Test {
 protected:
  std::shared_ptr<CScriptedInputSource> m_source = std::make_shared<CScriptedInputSource>();
  CVelmoraInput m_input{m_source};
  CVelmoraTouch m_touch{m_input};
  void frame(int now) {
    m_touch.update(static_cast<std::uint32_t>(now));
    m_input.update(now);
  }
};

// After the second finger comes down within the window, the two-finger code is held while the left
// button is not, and the pointer reads -1, -1. getTouches is indexed by finger id.
TEST_F(CVelmoraTouchStateTest, TwoFingersHoldTheirCodeWithoutAPointer) {
  m_touch.touchDown(3, {40, 60}, 0);
  frame(0);
  EXPECT_EQ(m_input.getMousePointClient(), TPoint<int>(40, 60));
  m_touch.touchDown(9, {80, 90}, 100);
  frame(16);
  frame(32);
  EXPECT_TRUE(m_input.isDown(KEY_TOUCH_TWO));
  EXPECT_FALSE(m_input.isDown(KEY_LBUTTON));
  EXPECT_EQ(m_input.getMousePointClient(), TPoint<int>(-1, -1));
  const auto touches = m_touch.getTouches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches.at(9), TPoint<int>(80, 90));
}

// Over about 188 frames of one held finger, the hold is decided exactly once. Until every finger
// is up, a second finger and the final lift decide neither a tap nor a two-finger gesture.
TEST_F(CVelmoraTouchStateTest, HoldFiresOnceAndSuppressesUntilEveryFingerIsUp) {
  m_touch.setUseTouchHold(true);
  m_touch.touchDown(1, {10, 10}, 0);
  int holds = 0;
  for (int now = 0; now <= 3000; now += 16) {
    frame(now);
    holds += m_input.isDecide(KEY_TOUCH_HOLD) ? 1 : 0;
  }
  EXPECT_EQ(holds, 1);
  m_touch.touchDown(2, {90, 90}, 3000);  // suppressed: no two-finger gesture
  m_touch.touchUp(2, {90, 90}, 3010);
  m_touch.touchUp(1, {10, 10}, 3020);
  // The frames start after both ups at 3010 and 3020 have been applied.
  for (int now = 3016; now < 3100; now += 16) {
    frame(now);
    EXPECT_FALSE(m_input.isDecide(KEY_LBUTTON) || m_input.isDecide(KEY_TOUCH_TWO));
  }
  // After all fingers are up, gestures work again.
  m_touch.touchDown(1, {10, 10}, 4000);
  m_touch.touchUp(1, {10, 10}, 4050);
  bool tapped = false;
  // The lift at 4050 falls between the frames at 4048 and 4064, so the tap must appear in one of
  // the later frames.
  for (int now = 4000; now < 4100; now += 16) {
    frame(now);
    tapped = tapped || m_input.isDecide(KEY_LBUTTON);
  }
  EXPECT_TRUE(tapped);
}

// A disabled touch object still tracks fingers, as isTouching shows, yet no frame sees the left
// button down or decided.
TEST_F(CVelmoraTouchStateTest, DisabledTouchInjectsNothing) {
  m_touch.setDisabled(true);
  m_touch.touchDown(1, {10, 10}, 0);
  frame(0);
  EXPECT_TRUE(m_touch.isTouching());
  m_touch.touchUp(1, {10, 10}, 50);
  for (int now = 16; now < 100; now += 16) {
    frame(now);
    EXPECT_FALSE(m_input.isDown(KEY_LBUTTON) || m_input.isDecide(KEY_LBUTTON));
  }
}

}  // namespace
}  // namespace velmora
