// The main window's loop and event paths against a recording engine, under SDL's
// dummy video driver with the headless fixed clock.
#include "shell/CMainWindow.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/VirtualKeys.h"
#include "shell/CDynamicVariables.h"

namespace velmora {
namespace {

// The engine records every call it receives. exitRequested turns true once the number of updates
// reaches exitAtFrame, so exitAtFrame 5 ends the run after the fifth update, and the default -1
// never asks to exit.
struct RecordingEngine : IWindowEngine {
  std::vector<std::uint32_t> updates;
  std::vector<int> buttons;
  std::vector<bool> screenModeSwitches;
  int draws = 0;
  int autosaves = 0;
  int exitAtFrame = -1;
  bool handleButtons = false;
  bool bootFails = false;

  // Returns bootFails unchanged, which these tests leave false.
  bool boot() override { return bootFails; }
  void update(std::uint32_t now) override { updates.push_back(now); }
  void drawFrame() override { ++draws; }
  void modalFrame(std::uint32_t) override {}
  bool exitRequested() const override { return exitAtFrame >= 0 && int(updates.size()) >= exitAtFrame; }
  bool wantsNoPacing() const override { return false; }
  // Logs each button, then returns handleButtons; a true return tells the window the engine dealt
  // with the button itself.
  bool windowButton(int button) override {
    buttons.push_back(button);
    return handleButtons;
  }
  void switchScreenMode(bool byMaximize) override { screenModeSwitches.push_back(byMaximize); }
  void windowResized() override {}
  void windowExposed() override {}
  void requestAutosave() override { ++autosaves; }
  void inputEvent(const platform::WindowEvent&) override {}
  bool usesSoftwareRenderer() const override { return true; }
};

class CMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // initializeVideo reports success as false, in the same way create and createFromConfiguration
    // do below.
    ASSERT_FALSE(platform::NativeWindow::initializeVideo(true));
    auto& config = CDynamicVariables::instance();
    config.setInt("ini.Width", 320);
    config.setInt("ini.Height", 240);
  }
  // Destroying the singleton keeps the ini.Width and ini.Height values that one test sets from
  // reaching the next.
  void TearDown() override { CDynamicVariables::destroyInstance(); }

  // The factory copies exitAtFrame and handleButtons into each engine it makes, so tests set those
  // fields before calling this. It also keeps a raw pointer in recorder while the unique_ptr
  // itself goes to the window.
  std::unique_ptr<CMainWindow> makeWindow(int frameLimit) {
    auto window = std::make_unique<CMainWindow>(
        [this](CMainWindow&) {
          auto engine = std::make_unique<RecordingEngine>();
          engine->exitAtFrame = exitAtFrame;
          engine->handleButtons = handleButtons;
          recorder = engine.get();
          return engine;
        },
        CMainWindow::Options{true, frameLimit});
    return window;
  }

  RecordingEngine* recorder = nullptr;
  int exitAtFrame = -1;
  bool handleButtons = false;
};

TEST_F(CMainWindowTest, HeadlessRunUsesTheFixedClockUntilTheScriptExits) {
  exitAtFrame = 5;
  auto window = makeWindow(100);
  ASSERT_EQ(window->createFromConfiguration(), CMainWindow::CreateResult::OK);
  window->run();
  // The fixed clock starts at 1000 and adds whole milliseconds of 1000/60: for example, 1000 + 3 ×
  // 16.67 = 1050.
  EXPECT_EQ(recorder->updates, (std::vector<std::uint32_t>{1000, 1016, 1033, 1050, 1066}));
  EXPECT_EQ(recorder->draws, 5);
  EXPECT_TRUE(window->exitedByScript());
  EXPECT_EQ(recorder->autosaves, 0);
}

// With no exitAtFrame the engine never asks to exit, so only the limit of 3 frames ends the run,
// and exitedByScript stays false.
TEST_F(CMainWindowTest, FrameLimitStopsTheLoopWithoutAnAutosave) {
  auto window = makeWindow(3);
  ASSERT_EQ(window->createFromConfiguration(), CMainWindow::CreateResult::OK);
  window->run();
  EXPECT_EQ(recorder->updates.size(), 3u);
  EXPECT_FALSE(window->exitedByScript());
  EXPECT_EQ(recorder->autosaves, 0);
}

TEST_F(CMainWindowTest, CloseGoesThroughTheWindowButton) {
  auto window = makeWindow(0);
  ASSERT_EQ(window->createFromConfiguration(), CMainWindow::CreateResult::OK);
  platform::WindowEvent close;
  close.type = platform::WindowEvent::CLOSE;
  window->dispatch(close);
  window->run();  // the posted destroy ends the loop before any frame
  EXPECT_EQ(recorder->buttons, std::vector<int>{IWindowEngine::BUTTON_CLOSE});
  // A close that the engine does not handle leads to exactly one autosave request.
  EXPECT_EQ(recorder->autosaves, 1);
  EXPECT_TRUE(recorder->updates.empty());
}

TEST_F(CMainWindowTest, HandledCloseKeepsTheWindowAndAltEnterSwitchesWhenNotHandled) {
  handleButtons = true;
  auto window = makeWindow(2);
  ASSERT_EQ(window->createFromConfiguration(), CMainWindow::CreateResult::OK);
  platform::WindowEvent close;
  close.type = platform::WindowEvent::CLOSE;
  window->dispatch(close);
  window->run();
  EXPECT_EQ(recorder->updates.size(), 2u);
  EXPECT_EQ(recorder->autosaves, 0);

  // This changes the live engine, so the next window button goes unhandled and Alt+Enter falls
  // through to switchScreenMode(false).
  recorder->handleButtons = false;
  platform::WindowEvent altEnter;
  altEnter.type = platform::WindowEvent::KEY_DOWN;
  altEnter.virtualKey = vk::RETURN;
  altEnter.alt = true;
  window->dispatch(altEnter);
  EXPECT_EQ(recorder->buttons.back(), IWindowEngine::BUTTON_MAXIMIZE);
  EXPECT_EQ(recorder->screenModeSwitches, std::vector<bool>{false});
}

TEST_F(CMainWindowTest, RefusesNonsenseSizes) {
  // Both a zero width and a negative width make window creation fail before any engine runs.
  CDynamicVariables::instance().setInt("ini.Width", 0);
  auto window = makeWindow(1);
  EXPECT_EQ(window->createFromConfiguration(), CMainWindow::CreateResult::WINDOW_FAILED);
  CDynamicVariables::instance().setInt("ini.Width", -640);
  auto negative = makeWindow(1);
  EXPECT_EQ(negative->createFromConfiguration(), CMainWindow::CreateResult::WINDOW_FAILED);
}

}  // namespace
}  // namespace velmora
