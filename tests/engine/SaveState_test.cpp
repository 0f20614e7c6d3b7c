// The game's save state as chunks of the registered participants: a round trip through
// the engine, and a reader that skips what it does not know with a log line.
#include "EngineFixture.h"
#include "save/CSaveChunks.h"
#include "save/CSerializer.h"

namespace velmora::test {
namespace {

// A participant with a chosen id and version holding one string.
class TextChunk : public ISaveParticipant {
 public:
  TextChunk(std::string id, std::uint32_t version, std::string text)
      : m_id(std::move(id)), m_version(version), text(std::move(text)) {}
  std::string saveId() const override { return m_id; }
  std::uint32_t saveVersion() const override { return m_version; }
  void writeSave(CSerializer& out) const override {
    out.field(1);
    out.put(text);
  }
  bool readSave(CSerializer& in, std::uint32_t version, std::string& error) override {
    readVersion = version;
    if (in.select(1) || in.get(text)) error = "no text";
    return !error.empty();
  }

  std::string m_id;
  std::uint32_t m_version;
  std::string text;
  std::uint32_t readVersion = 0;
};

CScriptBlock lyc(const std::string& id, const std::string& file) {
  CScriptBlock block("lyc");
  block.set("id", id);
  block.set("file", file);
  return block;
}

TEST_F(EngineTest, SaveStateRoundTripsVariablesLayerRecordsAndSubsystemChunks) {
  TextChunk sound("extra", 3, "bgm01");
  ASSERT_TRUE(engine->registerSaveParticipant(&sound));
  EXPECT_FALSE(engine->registerSaveParticipant(&sound));  // one chunk per id
  vars->main = {{"f.flag", "1"}, {"s.sevol", "800"}};
  engine->layerRecords().reset("bg", lyc("bg", "sky"));
  engine->layerRecords().append("bg", lyc("bg", "night"));
  engine->layerRecords().reset("chara.face", lyc("chara.face", "smile"));
  const CSerializer::Image image = engine->writeSaveState();

  vars->main = {{"f.flag", "0"}, {"f.later", "1"}, {"s.sevol", "500"}};
  engine->layerRecords().clear();
  engine->layerRecords().reset("other", lyc("other", "x"));
  sound.text.clear();
  EXPECT_FALSE(engine->readSaveState(image));

  // The system and global scopes have files of their own: a game save leaves them alone.
  EXPECT_EQ(vars->main, (std::map<std::string, std::string>{{"f.flag", "1"}, {"s.sevol", "500"}}));
  const auto& records = engine->layerRecords().all();
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(records.at("bg").size(), 2u);
  EXPECT_EQ(records.at("bg")[1].get("file"), "night");
  EXPECT_EQ(records.at("chara.face")[0].get("file"), "smile");
  EXPECT_EQ(sound.text, "bgm01");
  EXPECT_EQ(sound.readVersion, 3u);
}

// Written by a later engine: an unknown chunk and a newer variables chunk are skipped
// with a log line each; the chunks this engine knows are still read.
TEST_F(EngineTest, SaveStateSkipsUnknownAndNewerChunksWithALogLine) {
  enableLog(1);
  addScript("main.iet", ScriptBuilder().tag("stop"));
  ASSERT_FALSE(engine->boot(false));  // the log level comes from the configuration at boot
  CLayerRecords records;
  records.reset("bg", lyc("bg", "sky"));
  TextChunk future("weather", 1, "rain");
  TextChunk newerVariables("variables", 2, "?");
  CSaveChunks writer;
  ASSERT_TRUE(writer.add(&future));
  ASSERT_TRUE(writer.add(&newerVariables));
  ASSERT_TRUE(writer.add(&records));
  vars->main = {{"f.kept", "1"}};
  logLines.clear();

  EXPECT_FALSE(engine->readSaveState(writer.write()));
  EXPECT_EQ(vars->main, (std::map<std::string, std::string>{{"f.kept", "1"}}));
  ASSERT_EQ(engine->layerRecords().all().count("bg"), 1u);
  ASSERT_EQ(logLines.size(), 2u);
  EXPECT_NE(logLines[0].find("\"weather\""), std::string::npos);
  EXPECT_NE(logLines[1].find("\"variables\""), std::string::npos);
}

TEST_F(EngineTest, BrokenSaveStateIsRefusedAndChangesNothing) {
  enableLog(1);
  addScript("main.iet", ScriptBuilder().tag("stop"));
  ASSERT_FALSE(engine->boot(false));
  vars->main = {{"f.kept", "1"}};
  logLines.clear();
  const std::string garbage = "not a save at all";
  auto image = std::make_shared<CMemory>(garbage.data(), static_cast<int>(garbage.size()));
  EXPECT_TRUE(engine->readSaveState(image));
  EXPECT_EQ(logLines.size(), 1u);
  EXPECT_TRUE(engine->readSaveState(nullptr));  // the same line again is held back by the log
  EXPECT_EQ(vars->main, (std::map<std::string, std::string>{{"f.kept", "1"}}));
}

}  // namespace
}  // namespace velmora::test
