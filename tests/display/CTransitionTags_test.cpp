// The transition and screenshot tags on a real engine and stage: cross-fade and rule
// pictures in mid-transition against the blend formulas, early ends by click and
// skip, instant transitions, bad rule images, and the saved thumbnails.
#include "display/CTransitionTags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../engine/EngineFixture.h"
#include "display/CLayer.h"
#include "display/CStage.h"
#include "display/CTweenRegistry.h"
#include "render/CGdiRenderer.h"
#include "render/CPng.h"
#include "render/CSurface.h"

namespace velmora::test {
namespace {

constexpr int kSize = 8;  // game and window are 8 x 8

// The rule value of "rule8" at (x, y): every value below 256 in steps of 4.
int ruleValue(int x, int y) {
  return (y * kSize + x) * 4;
}

// Images by name: "red", "blue" (opaque, game-sized), "rule8" (game-sized grey),
// "rule4x2" (grey, value 100 * (x % 2) + 50 * y), "rgbrule" (a colour image).
bool loadFake(ISurface& s, const std::string& name) {
  if (name == "red" || name == "blue" || name == "rgbrule") {
    if (s.createPixels(kSize, kSize, ISurface::FORMAT_RGB, 0)) return true;
    s.fill(name == "blue" ? 0xFF0000FFu : 0xFFFF0000u);
    return false;
  }
  const bool full = name == "rule8";
  if (!full && name != "rule4x2") return true;
  const int w = full ? kSize : 4, h = full ? kSize : 2;
  if (s.createPixels(w, h, ISurface::FORMAT_GREY, 0)) return true;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.getRow(y)[x] = std::uint8_t(full ? ruleValue(x, y) : 100 * (x % 2) + 50 * y);
  return false;
}

class TransitionTagsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    enableLog(1);
    CStage::TSettings settings;
    settings.width = settings.height = kSize;
    stage = std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(kSize, kSize), loadFake);
    saveDir = std::filesystem::temp_directory_path() /
              ("velmora-trans-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(saveDir);
    tags = std::make_unique<CTransitionTags>(
        *engine, *stage, [this] { return saveDir.string(); }, tweens);
    tags->registerTags([this](const std::string& name, CTransitionTags::TagHandler handler) {
      engine->registerTag(name, std::move(handler));
    });
    // The fore page shows red; the back page holds blue, waiting for a transition.
    setBackImage("red");
    stage->commit();
    setBackImage("blue");
  }
  void TearDown() override {
    tags.reset();
    stage.reset();
    std::filesystem::remove_all(saveDir);
    EngineTest::TearDown();
  }

  // A fresh engine and stage for the next case of a table.
  void restart() {
    TearDown();
    recorded.clear();
    logLines.clear();
    SetUp();
  }

  void setBackImage(const std::string& file) {
    auto& renderer = stage->getRenderer();
    auto* manager = &stage->getSurfaceManager();
    auto node = std::make_shared<CVelmoraLayer>(
        renderer, createImageLayer(renderer),
        [manager](const std::shared_ptr<ISurface>& s) { manager->unbindSurface(s); });
    node->setSurface(manager->bindSurface(file));
    stage->getRoot()->setLayer("bg", node);
  }

  // One frame as the engine runs it: tweens, the script (with the status-2 check of
  // the engine's loop), then the draw.
  void frame(std::uint32_t now) {
    tweens.update(now);
    engine->update(now);
    if (engine->status() == CVelmora::STATUS_TRANSITION && (keys->decided.count(0) || engine->skipping()))
      tags->finishTransition();
    stage->drawFrame();
  }

  std::uint32_t pixel(int x, int y) {
    CSurface shot;
    EXPECT_FALSE(stage->captureFrame(shot));
    return shot.getPixel(TPoint<int>(x, y));
  }

  // Red fore page, blue back page, the back page shown with factor f (0..1).
  static void expectBlend(std::uint32_t actual, double f, int tolerance, const std::string& where) {
    const int red = int((actual >> 16) & 255), blue = int(actual & 255);
    EXPECT_NEAR(red, 255.0 * (1.0 - f), tolerance) << where;
    EXPECT_NEAR(blue, 255.0 * f, tolerance) << where;
    EXPECT_EQ((actual >> 8) & 255, 0u) << where;
  }

  // Neither waiting for the transition nor for a time (the script ran on, maybe to its end).
  bool resumed() const {
    const int status = engine->status();
    return status != CVelmora::STATUS_TRANSITION && status != CVelmora::STATUS_WAIT;
  }

  bool loggedContaining(const std::string& text) const {
    for (const std::string& line : logLines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  void boot(const ScriptBuilder& script) {
    addScript("main.iet", script);
    ASSERT_FALSE(engine->boot(false));
  }

  CTweenRegistry tweens;
  std::unique_ptr<CStage> stage;
  std::unique_ptr<CTransitionTags> tags;
  std::filesystem::path saveDir;
};

TEST_F(TransitionTagsTest, CrossFadeShowsTheBlendOfBothPagesAndCommitsAtTheEnd) {
  boot(ScriptBuilder().tag("trans", {{"type", "1"}, {"time", "1000"}}).tag("record", {{"after", "1"}}));
  frame(1000);  // the tag runs; the tween starts at its first update
  EXPECT_EQ(engine->status(), CVelmora::STATUS_TRANSITION);
  frame(2000);
  // The ideal cross-fade is fore * (1 - t) + back * t; the 8-bit blit rounds within 2.
  for (int elapsed : {250, 500, 750}) {
    frame(2000 + elapsed);
    expectBlend(pixel(3, 3), elapsed / 1000.0, 2, "at " + std::to_string(elapsed) + " ms");
  }
  EXPECT_TRUE(recorded.empty());
  frame(3000);  // the tween completes: commit, and the script goes on in the same frame
  EXPECT_EQ(stage->getTransitionState(), 0);
  EXPECT_TRUE(resumed());
  EXPECT_EQ(recorded, std::vector<std::string>{"after=1"});
  EXPECT_EQ(pixel(3, 3), 0xFF0000FFu);
  EXPECT_FALSE(tags->transitionRunning());
}

TEST_F(TransitionTagsTest, RuleTransitionRevealsEachPixelByTheSoftEdgeFormula) {
  struct Case {
    int vague;
    int elapsed;  // of 1000 ms
  };
  for (const Case c : {Case{32, 300}, Case{32, 500}, Case{64, 700}, Case{0, 400}}) {
    boot(ScriptBuilder().tag(
        "trans", {{"type", "2"}, {"time", "1000"}, {"rule", "rule8"}, {"vague", std::to_string(c.vague)}}));
    frame(1000);
    ASSERT_EQ(engine->status(), CVelmora::STATUS_TRANSITION);
    frame(2000);
    frame(2000 + c.elapsed);
    // step runs from -vague to 255 + vague (an int tween, truncated toward zero).
    const int step = int(-c.vague + (255 + 2 * c.vague) * (c.elapsed / 1000.0));
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const int m = ruleValue(x, y);
        double f = 0;
        if (m <= step - c.vague)
          f = 1;
        else if (m < step + c.vague)
          f = double(step + c.vague - m) / (2.0 * c.vague);
        // The mask is 8-bit and the blit rounds: within 3 levels of the ideal.
        expectBlend(
            pixel(x, y), f, 3,
            "vague " + std::to_string(c.vague) + " step " + std::to_string(step) + " m " + std::to_string(m));
      }
    }
    restart();
  }
}

TEST_F(TransitionTagsTest, SmallRuleImageIsTiledOverTheScreen) {
  boot(ScriptBuilder().tag("trans", {{"type", "2"}, {"time", "1000"}, {"rule", "rule4x2"}}));
  frame(1000);
  const auto& rule = stage->getRuleSurface();
  ASSERT_EQ(rule->getWidth(), kSize);
  ASSERT_EQ(rule->getHeight(), kSize);
  ASSERT_EQ(rule->getFormat(), ISurface::FORMAT_GREY);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      EXPECT_EQ(rule->getPixel(TPoint<int>(x, y)), std::uint32_t(100 * (x % 2) + 50 * (y % 2)))
          << x << "," << y;
}

TEST_F(TransitionTagsTest, BadRuleImagesAreLoggedAndTheScriptGoesOn) {
  struct Case {
    const char* rule;
    const char* message;
  };
  for (const Case c : {Case{"missing", "エクスターナルトランジション用のルール画像が読み込めません。"},
                       Case{"rgbrule", "ルール画像のフォーマットがグレースケールではありません。"}}) {
    boot(ScriptBuilder()
             .tag("trans", {{"type", "2"}, {"time", "1000"}, {"rule", c.rule}})
             .tag("record", {{"ran", "1"}}));
    frame(1000);
    EXPECT_TRUE(loggedContaining(c.message)) << c.rule;
    EXPECT_TRUE(resumed()) << c.rule;
    EXPECT_EQ(recorded, std::vector<std::string>{"ran=1"}) << c.rule;
    EXPECT_EQ(stage->getTransitionState(), 0) << c.rule;
    EXPECT_EQ(pixel(3, 3), 0xFFFF0000u) << c.rule;  // the back page stays uncommitted
    restart();
  }
}

TEST_F(TransitionTagsTest, ClickOrSkipFinishesAtOnceUnlessInputForbidsIt) {
  struct Case {
    const char* input;  // nullptr: absent
    bool skip;
    bool endsEarly;
  };
  for (const Case c : {Case{nullptr, false, true}, Case{"1", false, true}, Case{"0", false, false},
                       Case{"2", false, false}, Case{"2", true, true}, Case{"0", true, false}}) {
    CScriptBlock::Parameters parameters{{"type", "1"}, {"time", "10000"}};
    if (c.input) parameters["input"] = c.input;
    const std::string label =
        std::string("input ") + (c.input ? c.input : "absent") + (c.skip ? " skipping" : "");
    boot(ScriptBuilder().tag("trans", parameters).tag("record", {{"after", "1"}}));
    if (c.skip) {
      engine->settings().skipUnread = true;  // unread text would stop the skip
      engine->setCommandSkip(true, true);
    }
    frame(1000);
    frame(2000);
    keys->next.insert(0);  // the advance key is decided in the next frame
    frame(2100);
    if (c.endsEarly) {
      EXPECT_EQ(stage->getTransitionState(), 0) << label;
      EXPECT_TRUE(resumed()) << label;
      EXPECT_EQ(vars->getInt("s.clickskip"), 1) << label;
      EXPECT_EQ(pixel(3, 3), 0xFF0000FFu) << label;
      frame(2200);  // the script runs on in the next frame
    } else {
      EXPECT_EQ(stage->getTransitionState(), 1) << label;
      EXPECT_EQ(engine->status(), CVelmora::STATUS_WAIT) << label;
      EXPECT_TRUE(recorded.empty()) << label;
      frame(12000);  // runs to its end
      EXPECT_EQ(stage->getTransitionState(), 0) << label;
      EXPECT_TRUE(resumed()) << label;
    }
    EXPECT_EQ(recorded, std::vector<std::string>{"after=1"}) << label;
    restart();
  }
}

TEST_F(TransitionTagsTest, FlipFromAHandlerEndsAWaitingTransition) {
  // With "input" 0 the status is 4, at which event handlers run; their "flip" must not
  // leave the script waiting for a transition that no longer runs.
  boot(ScriptBuilder()
           .tag("trans", {{"type", "1"}, {"time", "10000"}, {"input", "0"}})
           .tag("record", {{"after", "1"}}));
  frame(1000);
  ASSERT_EQ(engine->status(), CVelmora::STATUS_WAIT);
  CScriptBlock flip("flip", 1);
  tags->flip(flip);
  EXPECT_FALSE(tags->transitionRunning());
  EXPECT_EQ(stage->getTransitionState(), 0);
  EXPECT_EQ(vars->getInt("s.clickskip"), 0);
  frame(1016);
  EXPECT_EQ(recorded, std::vector<std::string>{"after=1"});
  EXPECT_EQ(pixel(3, 3), 0xFF0000FFu);
}

TEST_F(TransitionTagsTest, InstantTransitionsCommitAndResumeNextFrame) {
  // Type 0 commits at once and waits one frame; a cross-fade of time 0 commits at the
  // first frame update; "flip" commits and the script runs on.
  boot(ScriptBuilder()
           .tag("trans", {{"type", "0"}})
           .tag("record", {{"step", "1"}})
           .tag("trans", {{"type", "1"}, {"time", "0"}})
           .tag("record", {{"step", "2"}})
           .tag("flip")
           .tag("record", {{"step", "3"}})
           .tag("trans", {{"type", "9"}})
           .tag("record", {{"step", "4"}}));
  frame(1000);
  EXPECT_EQ(stage->getTransitionState(), 0);
  EXPECT_EQ(pixel(3, 3), 0xFF0000FFu);
  EXPECT_TRUE(recorded.empty());
  frame(1016);
  EXPECT_EQ(recorded, std::vector<std::string>{"step=1"});
  EXPECT_EQ(engine->status(), CVelmora::STATUS_TRANSITION);
  setBackImage("red");
  frame(1033);
  // The zero-length fade ended before the script ran; "flip" and an unknown type do not wait.
  EXPECT_EQ(recorded, (std::vector<std::string>{"step=1", "step=2", "step=3", "step=4"}));
  EXPECT_TRUE(resumed());
  EXPECT_EQ(pixel(3, 3), 0xFFFF0000u);
}

TEST_F(TransitionTagsTest, SavessWritesTheCaptureScaledWithoutComments) {
  boot(ScriptBuilder()
           .tag("takess")
           .tag("savess", {{"file", "thumbs/shot"}, {"width", "4"}, {"height", "3"}})
           .tag("savess", {{"file", "full.png"}}));
  stage->drawFrame();  // red on screen before the capture
  frame(1000);
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  };
  const std::vector<std::uint8_t> bytes = read(saveDir / "thumbs" / "shot.png");
  CSurface thumb;
  ASSERT_FALSE(CPng::decodeMemory(thumb, bytes.data(), bytes.size()));
  EXPECT_EQ(thumb.getWidth(), 4);
  EXPECT_EQ(thumb.getHeight(), 3);
  EXPECT_EQ(thumb.getFormat(), ISurface::FORMAT_RGB);
  EXPECT_EQ(thumb.getPixel(TPoint<int>(2, 1)), 0xFFFF0000u);
  const std::vector<std::uint8_t> full = read(saveDir / "full.png");
  CSurface whole;
  ASSERT_FALSE(CPng::decodeMemory(whole, full.data(), full.size()));
  EXPECT_EQ(whole.getWidth(), kSize);  // the game size by default
  EXPECT_EQ(whole.getHeight(), kSize);
  EXPECT_TRUE(logLines.empty());
}

TEST_F(TransitionTagsTest, SavessRefusesMissingCapturesBadSizesAndEscapingNames) {
  struct Case {
    bool capture;
    CScriptBlock::Parameters parameters;
    const char* message;
  };
  const Case cases[] = {
      {false, {{"file", "a"}}, "takessタグを実行せずにsavessタグが実行されました。"},
      {true, {{"file", "a"}, {"width", "0"}}, "不正なパラメータです。"},
      {true, {{"file", "a"}, {"height", "-3"}}, "不正なパラメータです。"},
      {true, {{"file", "../escape"}}, "不正なパラメータです。"},
      {true, {{"file", "sub\\..\\..\\escape"}}, "不正なパラメータです。"},
      {true, {{"file", "/tmp/velmora-absolute"}}, "不正なパラメータです。"},
  };
  for (const Case& c : cases) {
    ScriptBuilder script;
    if (c.capture) script.tag("takess");
    boot(script.tag("savess", c.parameters).tag("record", {{"ran", "1"}}));
    frame(1000);
    EXPECT_TRUE(loggedContaining(c.message)) << c.parameters.begin()->second;
    EXPECT_EQ(recorded, std::vector<std::string>{"ran=1"});
    EXPECT_FALSE(std::filesystem::exists(saveDir)) << "nothing written";
    EXPECT_FALSE(std::filesystem::exists(saveDir.parent_path() / "escape.png"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/velmora-absolute.png"));
    restart();
  }
}

}  // namespace
}  // namespace velmora::test
