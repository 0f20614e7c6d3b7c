// The "mouse" tag in the engine: the pointer move reaching the input's next sample, the
// automatic hiding driven by the frame update, a faulty tag logged with its place, and
// boot showing the cursor again.
#include "EngineFixture.h"
#include "engine/CEngineInput.h"
#include "input/CScriptedInputSource.h"

namespace velmora::test {
namespace {

using P = CScriptBlock::Parameters;

// This fixture replaces EngineTest::SetUp and builds its own engine around a real CEngineInput
// over a scripted source. Because of that, vars and keys stay null and the "record" tag is not
// registered.
class EngineMouseTagTest : public EngineTest {
 protected:
  void SetUp() override {
    CDynamicVariables::instance().setString("ini.Boot", "main.iet");
    enableLog(1);
    auto input = std::make_unique<CEngineInput>(source, source);
    // Points into the input object that the engine owns once it is moved in, so this pointer is
    // valid only while the engine lives.
    device = &input->input();
    CVelmora::Services services;
    services.variables = std::make_unique<MapVariables>();
    services.input = std::move(input);
    services.files = std::make_shared<NoFiles>();
    services.configuration = &CDynamicVariables::instance();
    engine = std::make_unique<CVelmora>(std::move(services));
    engine->logger().setSink([this](const std::string& line) { logLines.push_back(line); });
  }
  // A move event with default coordinates, sent straight to the engine. Only its arrival matters:
  // it counts as movement for autohide and shows the cursor.
  void moveByHand() {
    platform::WindowEvent move;
    move.type = platform::WindowEvent::MOUSE_MOVE;
    engine->inputEvent(move);
  }

  std::shared_ptr<CScriptedInputSource> source = std::make_shared<CScriptedInputSource>();
  CVelmoraInput* device = nullptr;
};

TEST_F(EngineMouseTagTest, MovesThePointerAndAFaultyTagChangesNothing) {
  addScript("main.iet", ScriptBuilder()
                            .tag("mouse", P{{"left", "40"}, {"top", "30"}})
                            .tag("mouse", P{{"left", "1"}})
                            .tag("mouse", P{{"left", "2"}, {"top", "x"}, {"hide", "1"}})
                            .tag("wait", P{{"time", "100000"}}));
  bootAndRun();
  EXPECT_TRUE(logged("main.iet(2): [mouse left=\"1\"] leftとtopパラメータは両方必要です。"));
  // The log lists the parameters by name: hide, left, top. Because the tag is refused, hide=1 is
  // not applied either, so the cursor stays shown.
  EXPECT_TRUE(logged("main.iet(3): [mouse hide=\"1\" left=\"2\" top=\"x\"] topパラメータが不正です。"));
  EXPECT_TRUE(source->isCursorShown());
  // The first tag's move shows up only at the input's next sample, so one more frame runs before
  // the point is read.
  run(1);
  EXPECT_EQ(device->getMousePointClient(), TPoint<int>(40, 30));
  EXPECT_EQ(device->getMousePoint(), TPoint<float>(40.0f, 30.0f));
}

TEST_F(EngineMouseTagTest, FrameUpdateHidesAfterStillnessUntilTheNextMovement) {
  addScript("main.iet",
            ScriptBuilder().tag("mouse", P{{"autohide", "100"}}).tag("wait", P{{"time", "100000"}}));
  bootAndRun();  // frame time 1000
  moveByHand();  // noted at 1000
  run(5);        // up to 1083
  EXPECT_TRUE(source->isCursorShown());
  // Frames come at 1000 + n * 1000 / 60 in whole milliseconds. The five run frames are 1016 to
  // 1083, and frame 6 is 1000 + 6000 / 60 = 1100, which is 100 ms after the move.
  run(2);  // 1100: 100 ms without movement
  EXPECT_FALSE(source->isCursorShown());
  moveByHand();
  EXPECT_TRUE(source->isCursorShown());
}

TEST_F(EngineMouseTagTest, HiddenOnRequestUntilBootShowsIt) {
  addScript("main.iet", ScriptBuilder().tag("mouse", P{{"hide", "1"}}).tag("wait", P{{"time", "100000"}}));
  bootAndRun();
  moveByHand();
  run(1);
  EXPECT_FALSE(source->isCursorShown());
  // A boot with true brings the cursor back even though the script asked for it to be hidden.
  ASSERT_FALSE(engine->boot(true));
  EXPECT_TRUE(source->isCursorShown());
}

}  // namespace
}  // namespace velmora::test
