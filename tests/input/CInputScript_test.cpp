// The timed input script of headless runs: parse errors name their line, clicks and keys
// last one frame, moves land on game points, held keys stay down until released.
#include "input/CInputScript.h"

#include <gtest/gtest.h>

#include "input/CScriptedInputSource.h"
#include "input/CVelmoraInput.h"

namespace velmora {
namespace {

TEST(CInputScript, BadLinesAreNamedAndNothingIsKept) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"frame 1 click\nframe x click\n", "line 2: "},
      {"# comment\n\nframe 3 hover\n", "line 3: "},
      {"frame 1 key 300\n", "line 1: "},
      {"frame 1 wheel 2\n", "line 1: "},
      {"frame 1 move 10\n", "line 1: "},
      {"click\n", "line 1: "},
      {"frame -1 click\n", "line 1: "},
      {"frame 1 text\n", "line 1: "},
      {"frame 1 compose かな\n", "line 1: "},
      {"frame 1 compose かな x\n", "line 1: "},
      {"frame 1 touch press 1 2 3\n", "line 1: "},
      {"frame 1 touch down 1 2\n", "line 1: "},
  };
  for (const auto& c : cases) {
    CInputScript script;
    const std::string error = script.parse(c.text);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    EXPECT_TRUE(script.empty()) << c.text;
  }
  CInputScript script;
  EXPECT_EQ(script.parse("frame 0 move 1.5 2\r\nframe 2 rclick\n  # note\nframe 4 down A\nframe 6 up a\n"),
            "");
  EXPECT_FALSE(script.empty());
}

TEST(CInputScript, EventsPlayInTheirFrames) {
  auto source = std::make_shared<CScriptedInputSource>();
  CVelmoraInput input(source);
  input.setScale(2.0f);  // game points are twice the client's
  CInputScript script;
  ASSERT_EQ(script.parse("frame 1 move 100 50\nframe 1 click\nframe 2 key 13\nframe 3 down Z\nframe 5 up Z\n"
                         "frame 6 wheel -1\n"),
            "");
  bool left[8], enter[8], z[8];
  for (int frame = 0; frame < 8; ++frame) {
    script.apply(frame, *source, input);
    input.update(frame * 16);
    left[frame] = input.isDown(KEY_LBUTTON);
    enter[frame] = input.isDown(13);
    z[frame] = input.isDown('Z');
    if (frame == 1) {
      EXPECT_EQ(source->lastMovedCursor(), TPoint<int>(50, 25));
    }
    if (frame == 6) {
      EXPECT_TRUE(input.isPush(KEY_WHEEL_DOWN));
      EXPECT_FALSE(input.isPush(KEY_WHEEL_UP));
    }
  }
  EXPECT_EQ(std::vector<bool>(left, left + 8), (std::vector<bool>{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<bool>(enter, enter + 8), (std::vector<bool>{0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<bool>(z, z + 8), (std::vector<bool>{0, 0, 0, 1, 1, 0, 0, 0}));
}

// Text keeps its spaces; a composition's caret is its last word; touches land on the
// client point of their game point; Enter pressed into an open composition is the input
// method's, not the game's.
TEST(CInputScript, TextCompositionAndTouchLines) {
  auto source = std::make_shared<CScriptedInputSource>();
  CVelmoraInput input(source);
  input.setScale(2.0f);
  CInputScript script;
  ASSERT_EQ(script.parse("frame 0 compose に ほ 2\nframe 0 key 13\nframe 1 text  two  spaces \n"
                         "frame 1 touch down 5 100 40\nframe 2 compose 0\nframe 2 key 13\n"),
            "");
  script.apply(0, *source, input);
  input.update(0);
  EXPECT_FALSE(input.isDown(KEY_RETURN));
  std::vector<TTextEvent> text = source->takeTextEvents();
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].kind, TTextEvent::COMPOSE);
  EXPECT_EQ(text[0].text, "に ほ");
  EXPECT_EQ(text[0].caret, 2);
  script.apply(1, *source, input);
  text = source->takeTextEvents();
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].kind, TTextEvent::COMMIT);
  EXPECT_EQ(text[0].text, " two  spaces ");
  const std::vector<TTouchEvent> touches = source->takeTouchEvents();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].kind, TTouchEvent::DOWN);
  EXPECT_EQ(touches[0].id, 5);
  EXPECT_EQ(touches[0].client, TPoint<int>(50, 20));
  script.apply(2, *source, input);
  input.update(32);
  EXPECT_TRUE(input.isDown(KEY_RETURN));  // the composition has ended
}

}  // namespace
}  // namespace velmora
