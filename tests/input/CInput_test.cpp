// The per-frame key table driven frame by frame through the scripted source: repeat
// delay and edges, the wheel's one-shot codes, focus and cursor rules, injection,
// the override table, joystick codes and the mouse point.
#include <gtest/gtest.h>

#include "input/CScriptedInputSource.h"
#include "input/CVelmoraInput.h"

namespace velmora {
namespace {

// Each test gets a fresh scripted source and an input that reads from it. m_now is the only clock
// the input sees, and it moves only through frame.
class CInputTest : public ::testing::Test {
 protected:
  std::shared_ptr<CScriptedInputSource> m_source = std::make_shared<CScriptedInputSource>();
  // Members are built in declaration order, so m_source exists before m_input is given it here.
  CVelmoraInput m_input{m_source};
  int m_now = 1000;

  // Moves the clock first and then polls, so every check after a frame sees the state computed at
  // the new time. The default 16 ms steps stay far below the 500 ms repeat delay.
  void frame(int milliseconds = 16) {
    m_now += milliseconds;
    m_input.update(m_now);
  }
  // The five answers as a string of 0/1: push, down, down edge, up edge, decide.
  std::string answers(int code) {
    // Each query runs once here, in a fixed order. A query that consumes a one-shot code, such as
    // a wheel notch, takes it before the later queries see it.
    std::string text;
    for (bool answer : {m_input.isPush(code), m_input.isDown(code), m_input.isDownEdge(code),
                        m_input.isUpEdge(code), m_input.isDecide(code)})
      text += answer ? '1' : '0';
    return text;
  }
};

TEST_F(CInputTest, HeldKeyRepeatsAfterTheDelayAndReleasesWithAnUpEdge) {
  m_source->setKey(KEY_RETURN, true);
  frame();
  const int pressedAt = m_now;
  // The frame of a press: push, down and down edge all hold, and the press decides, with no up
  // edge.
  EXPECT_EQ(answers(KEY_RETURN), "11101");
  // 20 ms frames land exactly on the delay: at 500 ms the key is not yet repeating.
  while (m_now + 20 <= pressedAt + 600) {
    frame(20);
    const bool pastDelay = m_now > pressedAt + 500;
    EXPECT_EQ(m_input.isPush(KEY_RETURN), pastDelay) << m_now - pressedAt;
    EXPECT_TRUE(m_input.isDown(KEY_RETURN));
    EXPECT_FALSE(m_input.isDownEdge(KEY_RETURN));
  }
  m_source->setKey(KEY_RETURN, false);
  frame();
  // The release frame shows only the up edge. The next frame clears it, so an edge lasts exactly
  // one frame.
  EXPECT_EQ(answers(KEY_RETURN), "00010");
  frame();
  EXPECT_EQ(answers(KEY_RETURN), "00000");
  // A press after a release frame is a new press.
  m_source->setKey(KEY_RETURN, true);
  frame();
  m_source->setKey(KEY_RETURN, false);
  frame();
  m_source->setKey(KEY_RETURN, true);
  frame();
  EXPECT_EQ(answers(KEY_RETURN), "11101");
}

TEST_F(CInputTest, WheelNotchIsSeenByOneQueryAndWaitsUntilRead) {
  m_source->command("wheel +1");
  frame();
  // The first query takes the notch, so a second query in the same frame finds nothing.
  EXPECT_TRUE(m_input.isDown(KEY_WHEEL_UP));
  EXPECT_FALSE(m_input.isDown(KEY_WHEEL_UP));
  // Unread, a notch stays pending across frames; polling never touches it.
  m_source->command("wheel -1");
  frame();
  frame();
  frame();
  // codeState reports the pending notch without taking it. isDecide then consumes it, so isPush
  // finds nothing.
  EXPECT_EQ(m_input.codeState(KEY_WHEEL_DOWN), KEY_STATE_PRESSED);
  EXPECT_TRUE(m_input.isDecide(KEY_WHEEL_DOWN));
  EXPECT_FALSE(m_input.isPush(KEY_WHEEL_DOWN));
  // Only exact single-notch deltas count.
  m_source->postWheel(240);
  m_source->postWheel(-60);
  frame();
  EXPECT_FALSE(m_input.isDown(KEY_WHEEL_UP));
  EXPECT_FALSE(m_input.isDown(KEY_WHEEL_DOWN));
  m_source->postWheel(120);
  frame();
  // reset drops a notch that was never read.
  m_input.reset();
  EXPECT_FALSE(m_input.isDown(KEY_WHEEL_UP));
}

TEST_F(CInputTest, BackgroundWindowAndOutsideCursor) {
  m_source->setKey(KEY_RETURN, true);
  m_source->setKey(KEY_LBUTTON, true);
  m_source->setCursor(5, 6);
  m_source->postWheel(120);
  // With the window in the background, every code reads as up, including the left button, Return
  // and the pending wheel notch. The mouse point becomes (-1, -1) in both game and client units.
  m_source->setForeground(false);
  frame();
  for (int code : {int(KEY_RETURN), int(KEY_LBUTTON), int(KEY_WHEEL_UP)})
    EXPECT_EQ(answers(code), "00000") << code;
  EXPECT_EQ(m_input.getMousePoint(), TPoint<float>(-1, -1));
  EXPECT_EQ(m_input.getMousePointClient(), TPoint<int>(-1, -1));

  m_source->setForeground(true);
  // With the cursor outside the client area, the left button is hidden but keyboard keys are not.
  m_source->setCursorInClient(false);
  frame();
  EXPECT_FALSE(m_input.isDown(KEY_LBUTTON));
  EXPECT_TRUE(m_input.isDown(KEY_RETURN));
  // The notch survived the background frame.
  EXPECT_TRUE(m_input.isDown(KEY_WHEEL_UP));
  m_source->setCursorInClient(true);
  // No frame runs between these lines, so the in-client condition is applied when the query is
  // made, not when update samples the device.
  EXPECT_TRUE(m_input.isDown(KEY_LBUTTON));
}

TEST_F(CInputTest, HandPressDecidesOnPressInjectedPressOnRelease) {
  m_source->command("button 1 click");
  frame();
  // A click from the device decides on its press frame, and its release gives only an up edge.
  EXPECT_TRUE(m_input.isDecide(KEY_LBUTTON));
  frame();
  EXPECT_TRUE(m_input.isUpEdge(KEY_LBUTTON));
  EXPECT_FALSE(m_input.isDecide(KEY_LBUTTON));

  // An injected click splits over two frames. Press frame: push, down, down edge, no decide
  // ("11100"). Release frame: up edge plus decide ("00011"). After that it reads as idle.
  m_input.injectClick(KEY_LBUTTON);
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    frame();
    seen += answers(KEY_LBUTTON) + " ";
  }
  EXPECT_EQ(seen, "11100 00011 00000 00000 ");
}

TEST_F(CInputTest, InjectedKeyIsHeldUntilReleasedWhateverTheDevice) {
  // The injected press holds even though the device reports the key as up, and even across 400 ms
  // frames that pass the repeat delay.
  m_input.injectKey(KEY_SPACE, true);
  m_input.injectKey(KEY_SPACE, true);  // already going down: nothing more is queued
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    frame(400);
    seen += std::to_string(m_input.codeState(KEY_SPACE));
  }
  EXPECT_EQ(seen, "1222");  // never 3: polling leaves it alone
  // Release runs 4 then 0. The second release call adds no extra frame to the sequence.
  m_input.injectKey(KEY_SPACE, false);
  m_input.injectKey(KEY_SPACE, false);
  for (int i = 0; i < 3; ++i) {
    frame();
    seen += std::to_string(m_input.codeState(KEY_SPACE));
  }
  EXPECT_EQ(seen, "1222400");
  // Released, the code follows the device again.
  m_source->setKey(KEY_SPACE, true);
  frame();
  EXPECT_EQ(m_input.codeState(KEY_SPACE), KEY_STATE_PRESSED);

  m_input.injectClick(KEY_A);
  // Clearing before any frame drops the queued click entirely, so A never goes down on either
  // frame.
  m_input.clearInjected(KEY_A);
  frame();
  EXPECT_EQ(m_input.codeState(KEY_A), KEY_STATE_UP);
  frame();
  EXPECT_FALSE(m_input.isDown(KEY_A));
}

TEST_F(CInputTest, MousePointIsSampledOncePerFrameAndMappedToTheGame) {
  // The game point is (client − offset) × scale. Here (110 − 10) × 0.5 = 50 and (220 − 20) × 0.5 =
  // 100.
  m_input.setScale(0.5f);
  m_input.setOffset(10, 20);
  m_source->setCursor(110, 220);
  frame();
  EXPECT_EQ(m_input.getMousePoint(), TPoint<float>(50, 100));
  m_source->setCursor(0, 0);
  EXPECT_EQ(m_input.getMousePointClient(), TPoint<int>(110, 220));  // frozen for the frame
  // Both rectangles have (50, 100) as a corner, so the bounds are inclusive on both sides. Moving
  // the left edge to 50.5 excludes the point.
  EXPECT_TRUE(m_input.isPointIn(50, 100, 60, 110));
  EXPECT_TRUE(m_input.isPointIn(40, 90, 50, 100));
  EXPECT_FALSE(m_input.isPointIn(50.5f, 100, 60, 110));
  frame();
  // The cursor at (0, 0) gives (0 − 10) × 0.5 = −5 and (0 − 20) × 0.5 = −10.
  EXPECT_EQ(m_input.getMousePoint(), TPoint<float>(-5, -10));

  // While input is injected the point is the one stored with it.
  m_input.injectClick(KEY_LBUTTON);
  // The stored point (30, 40) maps to (10, 10), and the device cursor at (500, 500) is ignored.
  m_input.setMousePosition({30, 40});
  m_source->setCursor(500, 500);
  frame();
  EXPECT_EQ(m_input.getMousePoint(), TPoint<float>(10, 10));

  m_input.setScale(2.0f);
  m_input.setOffset(5, 5);
  // The reverse mapping is game ÷ scale + offset. Here 100 / 2 + 5 = 55, and 51 / 2 + 5 = 30.5,
  // which truncates to 30.
  m_input.moveMouseTo(100, 51);
  EXPECT_EQ(m_source->lastMovedCursor(), TPoint<int>(55, 30));
}

TEST_F(CInputTest, SwappedButtonsAndTouchTakeOverTheLeftButton) {
  auto source = std::make_shared<CScriptedInputSource>();
  // With the buttons swapped, the physical right button is reported as the left one and the right
  // code stays up.
  source->setMouseButtonsSwapped(true);
  CVelmoraInput input(source);
  source->setKey(KEY_RBUTTON, true);
  input.update(16);
  EXPECT_TRUE(input.isDown(KEY_LBUTTON));
  EXPECT_FALSE(input.isDown(KEY_RBUTTON));

  struct Touch : ITouchSource {
    bool touching = true;
    bool isTouching() const override { return touching; }
  };
  auto touch = std::make_shared<Touch>();
  // While a touch is active, the left button reads as up. When the touch ends with the button
  // still held, the next frame gives it a down edge.
  m_input.setTouchSource(touch);
  m_source->setKey(KEY_LBUTTON, true);
  frame();
  EXPECT_FALSE(m_input.isDown(KEY_LBUTTON));
  touch->touching = false;
  frame();
  EXPECT_TRUE(m_input.isDownEdge(KEY_LBUTTON));
}

TEST_F(CInputTest, OverridesLastUntilTheNextUpdate) {
  m_source->setKey(KEY_RETURN, true);
  frame();
  // A valid code returns false. Override 2 makes Return read as down only, with no push, edge or
  // decide. Other codes keep their own state.
  EXPECT_FALSE(m_input.overrideKey(KEY_RETURN, 2));
  EXPECT_EQ(answers(KEY_RETURN), "01000");
  EXPECT_EQ(answers(KEY_A), "00000");
  frame();
  EXPECT_EQ(answers(KEY_RETURN), "01000");  // held, not overridden: down, no push
  // Override 16 makes every code from 0 to 319 read as decide only. clearOverride on 13 returns
  // false and Return falls back to its real held state.
  m_input.overrideAllKeys(16);
  for (int code : {0, 13, 136, 256, 319}) EXPECT_EQ(answers(code), "00001") << code;
  EXPECT_FALSE(m_input.clearOverride(13));
  EXPECT_EQ(answers(13), "01000");
  // Codes outside 0–319 return true and change nothing: 320 still reads as idle.
  EXPECT_TRUE(m_input.overrideKey(320, 1));
  EXPECT_TRUE(m_input.overrideKey(-1, 1));
  EXPECT_EQ(answers(320), "00000");
  // The next update drops every override.
  frame();
  EXPECT_EQ(answers(0), "00000");
}

TEST_F(CInputTest, JoystickCodes) {
  m_source->command("joystick attach");
  struct Case {
    const char* command;
    int code;
  };
  const Case cases[] = {
      {"joystick button 3 down", 259}, {"joystick axis x -600", 288}, {"joystick axis y -500", 289},
      {"joystick axis x 600", 290},    {"joystick axis z 1000", 293}, {"joystick axis rx -1000", 294},
      {"joystick axis ry -700", 295},  {"joystick axis rz 800", 299}, {"joystick axis slider1 700", 303},
      {"joystick hat 0 27000", 304},   {"joystick hat 0 0", 305},     {"joystick hat 0 35999", 305},
      {"joystick hat 0 9000", 306},    {"joystick hat 0 18000", 307}, {"joystick hat 3 4500", 318},
  };
  for (const Case& c : cases) {
    // Each case starts from a default joystick state, applies one command, and expects exactly one
    // joystick code to get a down edge. It then resets and runs a frame so that code is released
    // before the next case.
    JoystickState& joystick = m_source->joystick();
    joystick = JoystickState();
    ASSERT_EQ(m_source->command(c.command), "") << c.command;
    frame();
    for (int code = KEY_JOYSTICK_BUTTON; code < KEY_CODE_COUNT; ++code)
      EXPECT_EQ(m_input.isDownEdge(code), code == c.code) << c.command << " code " << code;
    joystick = JoystickState();
    frame();
  }
  // 499 is not yet a direction; a lost device leaves the states as they were.
  m_source->command("joystick axis y 499");
  frame();
  EXPECT_FALSE(m_input.isDown(291));
  m_source->command("joystick button 0 down");
  m_source->command("joystick lose");
  // In the frame where the device is lost, button 0 stays up. The frame after reports its down
  // edge.
  frame();
  EXPECT_FALSE(m_input.isDown(256));
  frame();
  EXPECT_TRUE(m_input.isDownEdge(256));
  // Codes outside the table, such as 400 and −1, read as not down.
  EXPECT_FALSE(m_input.isDown(400));
  EXPECT_FALSE(m_input.isDown(-1));
}

}  // namespace
}  // namespace velmora
