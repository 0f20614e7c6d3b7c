// The message layers in the engine: their saved chunk read into a fresh engine rebuilds
// every layer's text, fonts, tween lists, glyph settings and the chgmsg stack without
// recording anything twice; a damaged chunk is refused with the state left usable.
#include "EngineFixture.h"
#include "display/CStage.h"
#include "render/CGdiRenderer.h"
#include "save/CSaveChunks.h"
#include "script/IEngineText.h"
#include "text/CTextLayer.h"

namespace velmora::test {
namespace {

using P = CScriptBlock::Parameters;

// Builds a 64 by 32 stage on a headless window. The image callback ignores the name it is given
// and returns a 4 by 4 RGB surface, so any image a tag asks for loads without touching files.
std::unique_ptr<CStage> stage() {
  CStage::TSettings settings;
  settings.width = 64;
  settings.height = 32;
  return std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(64, 32),
                                  [](ISurface& surface, const std::string&) {
                                    return surface.createPixels(4, 4, ISurface::FORMAT_RGB, 0);
                                  });
}

// The font tag in the first test points at this file so that the restored layer's size of 30 can
// be checked. The path is taken from the source tree.
const std::string kFont = std::string(VELMORA_SOURCE_DIR) + "/games/demo/fonts/velmora-gothic.ttf";

class MessageLayersTest : public EngineTest {
 protected:
  // Replaces the fixture's engine with one that owns a stage, because the message layers live on
  // the stage. Each test script ends in a 100000 ms wait, which holds the engine still while the
  // test inspects it.
  void startWithStage(const ScriptBuilder& script) {
    CVelmora::Services services;
    services.stage = stage();
    startEngine(std::move(services));
    addScript("main.iet", script);
    bootAndRun(2);
  }
  // Runs the get_message_tags answer for a layer into the variable "t", then reads "t.size"
  // entries "t.0", "t.1" and so on. It clears the whole variable map first, including
  // s.current_message_layer, so read any other variable before calling this. A false answer counts
  // as success.
  std::vector<std::string> tags(const std::string& id) {
    CScriptBlock block("var");
    block.set("name", "t");
    block.set("id", id);
    vars->main.clear();
    EXPECT_FALSE(engine->text()->answerMessageState("get_message_tags", block));
    std::vector<std::string> out;
    for (int i = 0; i < std::atoi(vars->main["t.size"].c_str()); ++i)
      out.push_back(vars->main["t." + std::to_string(i)]);
    return out;
  }
  // Returns null when the stage has no layer with that id or when the layer is not a text layer.
  std::shared_ptr<CTextLayer> textLayer(const std::string& id) {
    return std::dynamic_pointer_cast<CTextLayer>(engine->stage()->findMessageLayer(id));
  }
  // Executes one tag at once, outside any script. Its name hides EngineTest::run(int) in this
  // class, so running frames here needs EngineTest::run.
  void run(const std::string& name, P parameters = {}) {
    CScriptBlock block(name);
    block.parameters() = std::move(parameters);
    engine->executeTag(block, false);
  }
};

TEST_F(MessageLayersTest, SavedLayersComeBackInAFreshEngine) {
  startWithStage(
      ScriptBuilder()
          .tag("chgmsg", {{"id", "a"}})
          .tag("font", {{"size", "30"}, {"face", kFont}})
          .tag("scetween",
               {{"mode", "add"}, {"type", "in"}, {"param", "alpha"}, {"diff", "-255"}, {"time", "100"}})
          .tag("print", {{"data", "abc"}})
          .tag("glyph", {{"left", "3"}, {"top", "4"}, {"homing", "1"}})
          .tag("chgmsg", {{"id", "b"}})
          .tag("print", {{"data", "zz"}})
          .tag("wait", {{"time", "100000"}}));
  // The text tags of "a" are taken before saving, so the restored list can be compared with them
  // entry by entry.
  const std::vector<std::string> savedTags = tags("a");
  ASSERT_EQ(savedTags.size(), 2u);  // the font and the text
  const CSerializer::Image image = engine->writeSaveState();

  // The fresh engine prints nothing, so any text found after the read can only have come from the
  // image.
  startWithStage(ScriptBuilder().tag("wait", {{"time", "100000"}}));
  EXPECT_FALSE(engine->readSaveState(image));
  // The last chgmsg in the saved script selected "b".
  EXPECT_EQ(vars->main["s.current_message_layer"], "b");
  EXPECT_EQ(tags("a"), savedTags);
  const std::shared_ptr<CTextLayer> a = textLayer("a");
  ASSERT_TRUE(a);
  // "abc" gives 3 characters, and "zz" on layer "b" gives 2.
  EXPECT_EQ(a->characterCount(), 3);
  EXPECT_EQ(a->property().size, 30);
  ASSERT_TRUE(textLayer("b"));
  EXPECT_EQ(textLayer("b")->characterCount(), 2);

  // The chgmsg stack leads back to "a", whose "in" list fades its next text.
  run("/chgmsg");
  EXPECT_EQ(vars->main["s.current_message_layer"], "a");
  run("print", {{"data", "d"}});
  run("@");
  EXPECT_FALSE(a->tweensDone());
  // The font and "abc" from the save, plus the new "d": nothing was recorded twice.
  EXPECT_EQ(tags("a").size(), 3u);
}

TEST_F(MessageLayersTest, DamagedChunkIsRefusedAndTheTextGoesOn) {
  // Level 2 lets the refusal of the chunk reach logLines.
  enableLog(2);
  startWithStage(ScriptBuilder().tag("print", {{"data", "abc"}}).tag("wait", {{"time", "100000"}}));
  CSaveChunks chunks;
  // Writes a chunk under the id "messages" at version 1 whose body the engine's own message reader
  // is expected to refuse. Only writeSave is used here.
  struct Broken : ISaveParticipant {
    std::string saveId() const override { return "messages"; }
    std::uint32_t saveVersion() const override { return 1; }
    void writeSave(CSerializer& out) const override {
      out.field(1);
      out.put(std::string("x"));
    }
    bool readSave(CSerializer&, std::uint32_t, std::string&) override { return false; }
  } broken;
  chunks.add(&broken);
  engine->readSaveState(chunks.write());
  bool reported = false;
  for (const std::string& line : logLines) reported |= line.find("messages") != std::string::npos;
  EXPECT_TRUE(reported);
  run("print", {{"data", "d"}});
  ASSERT_TRUE(textLayer(""));
  // The default layer keeps "abc" and adds "d": 3 + 1 = 4.
  EXPECT_EQ(textLayer("")->characterCount(), 4);
}

}  // namespace
}  // namespace velmora::test
