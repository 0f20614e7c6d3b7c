// The backlog in the engine: pages written by "rp" (or not, as "writebacklog" and the
// "backlog" parameter say) and its chunk of the game's save state.
#include "EngineFixture.h"
#include "display/CStage.h"
#include "render/CGdiRenderer.h"
#include "save/CSerializer.h"

namespace velmora::test {
namespace {

// Each test gets a started engine with a 64 by 64 stage on a headless window. The stage's surface
// callback always reports success.
class BacklogEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CStage::TSettings settings;
    settings.width = settings.height = 64;
    CVelmora::Services services;
    services.stage = std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(64, 64),
                                              [](ISurface&, const std::string&) { return true; });
    startEngine(std::move(services));
  }
  void run(const std::string& name, std::initializer_list<std::pair<std::string, std::string>> params = {}) {
    CScriptBlock block(name);
    for (const auto& param : params) block.set(param.first, param.second);
    // Runs a single tag directly through the engine, with no script file, so each test can drive
    // the backlog one tag at a time.
    engine->executeTag(block, false);
  }
  // Prints text, then ends the page with rp. Any parameters given go on the rp tag, such as
  // backlog=0 or backlog=1.
  void page(const std::string& text, std::initializer_list<std::pair<std::string, std::string>> rp = {}) {
    run("print", {{"data", text}});
    run("rp", rp);
  }
  // Asks the backlog to store its page count in the variable named size, then reads that variable
  // back.
  std::string backlogSize() {
    CScriptBlock block("var");
    block.set("name", "size");
    engine->backlog()->answerBacklogState("get_backlog_size", block);
    return vars->main["size"];
  }
  std::string pageText(int index) {
    CScriptBlock block("var");
    block.set("name", "tags");
    block.set("page", std::to_string(index));
    // Cleared first, so a page that does not exist reads as empty and not as the answer left over
    // from an earlier call.
    vars->main.erase("tags.0");
    engine->backlog()->answerBacklogState("get_backlog_tags", block);
    return vars->main["tags.0"];
  }
};

// Of the five pages, only three are written. skipped has backlog=0. off comes while writebacklog
// mode is 0. forced is written despite mode 0 because of backlog=1. Page 0 is the oldest.
TEST_F(BacklogEngineTest, PagesAreWrittenAsTheFlagsSay) {
  ASSERT_NE(engine->backlog(), nullptr);
  page("one");
  page("skipped", {{"backlog", "0"}});
  run("writebacklog", {{"mode", "0"}});
  page("off");
  page("forced", {{"backlog", "1"}});
  run("writebacklog", {{"mode", "1"}});
  page("two");
  EXPECT_EQ(backlogSize(), "3");
  EXPECT_EQ(pageText(0), "[print data=\"one\"]");
  EXPECT_EQ(pageText(1), "[print data=\"forced\"]");
  EXPECT_EQ(pageText(2), "[print data=\"two\"]");
}

// The saved state holds two pages with includefont on. After reading it back, the cleared backlog
// and the page written later are replaced, and not added to, so the size is 2 again.
TEST_F(BacklogEngineTest, TheBacklogRoundTripsThroughTheSaveState) {
  page("one");
  page("two");
  run("backloglayer", {{"includefont", "1"}});
  const CSerializer::Image image = engine->writeSaveState();
  run("backloglayer", {{"clear", "1"}, {"includefont", "0"}});
  page("later");
  ASSERT_EQ(backlogSize(), "1");

  EXPECT_FALSE(engine->readSaveState(image));
  EXPECT_EQ(backlogSize(), "2");
  EXPECT_EQ(pageText(1), "[print data=\"two\"]");
  // The include-font flag came back with the pages.
  run("font", {{"size", "20"}});
  page("three");
  EXPECT_EQ(pageText(2), "[font size=\"20\"]");
}

}  // namespace
}  // namespace velmora::test
