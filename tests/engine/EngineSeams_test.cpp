// The seams subsystems plug into: the tag-family table (one owner per tag name), wait
// sources that hold the script, and frame participants in their fixed order.
#include "EngineFixture.h"
#include "display/CStage.h"
#include "render/CGdiRenderer.h"
#include "script/IFrameParticipant.h"
#include "script/IWaitSource.h"

namespace velmora::test {
namespace {

using P = CScriptBlock::Parameters;

std::unique_ptr<CStage> smallStage() {
  CStage::TSettings settings;
  settings.width = settings.height = 8;
  return std::make_unique<CStage>(settings, std::make_shared<CHeadlessWindow>(8, 8),
                                  [](ISurface& surface, const std::string&) {
                                    return surface.createPixels(4, 4, ISurface::FORMAT_RGB, 0);
                                  });
}

// With every family installed (stage and input present), no two families claim a name,
// every tag is declared in its family by the schema, and the tags that used to be
// installed from elsewhere belong to the families now.
TEST_F(EngineTest, EveryFamilyInstallsWithoutAClaimedName) {
  CVelmora::Services services;
  services.stage = smallStage();
  startEngine(std::move(services));
  EXPECT_TRUE(engine->tagErrors().empty()) << engine->tagErrors().front();
  const std::pair<const char*, const char*> owners[] = {
      {"jump", "control"}, {"automode", "mode"},    {"reset", "system"},     {"keyconfig", "input"},
      {"mouse", "input"},  {"anime", "animation"},  {"animedel", "layer"},   {"lydel", "layer"},
      {"lyedit", "layer"}, {"trans", "transition"}, {"setonclick", "event"}, {"setonpush", "event"},
  };
  for (const auto& [tag, family] : owners) EXPECT_EQ(engine->tags().familyOf(tag), family) << tag;
}

// A second registration of a name is refused with a log line naming both families, and
// the first handler keeps running.
TEST_F(EngineTest, ATagNameRegisteredTwiceIsRefusedAndTheFirstStays) {
  CVelmora::Services services;
  services.installTags = [this](CVelmora& built) {
    built.registerTag("stop", [this](CScriptBlock&, bool) { recorded.push_back("replaced"); });
  };
  startEngine(std::move(services));
  ASSERT_EQ(engine->tagErrors().size(), 1u);
  EXPECT_NE(engine->tagErrors()[0].find("\"stop\""), std::string::npos);
  EXPECT_NE(engine->tagErrors()[0].find("control"), std::string::npos);
  EXPECT_NE(engine->tagErrors()[0].find("extension"), std::string::npos);
  addScript("main.iet", ScriptBuilder().tag("stop").tag("record", P{{"after", "1"}}));
  bootAndRun();
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(engine->status(), CVelmora::STATUS_PAGE_STOP);
}

class HeldSource : public IWaitSource {
 public:
  bool stillWaiting(const std::string& target) override {
    asked.push_back(target);
    return holding;
  }
  void skip(const std::string& target) override {
    skipped.push_back(target);
    holding = false;
  }
  bool holding = true;
  std::vector<std::string> asked;
  std::vector<std::string> skipped;
};

// A registered source holds a wait until it is over; without a source the wait ends at
// once, as when the subsystem is absent.
TEST_F(EngineTest, WaitSourceHoldsTheScriptUntilItsTargetIsOver) {
  HeldSource text;
  engine->registerWaitSource("text", &text);
  addScript("main.iet", ScriptBuilder()
                            .tag("wait", P{{"scenario", "2"}})
                            .tag("record", P{{"after", "text"}})
                            .tag("wait", P{{"video", "movie"}})
                            .tag("record", P{{"after", "video"}})
                            .tag("stop"));
  bootAndRun(3);
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(engine->status(), CVelmora::STATUS_WAIT);
  EXPECT_EQ(text.asked.back(), "second");
  text.holding = false;
  run(1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"after=text"}));
  run(1);  // no video source: over at once
  EXPECT_EQ(recorded, (std::vector<std::string>{"after=text", "after=video"}));
  EXPECT_TRUE(text.skipped.empty());
}

// A click at a click wait on a source skips what it waits for and says so in s.clickskip.
TEST_F(EngineTest, ClickSkipsTheWaitedSource) {
  HeldSource text;
  engine->registerWaitSource("text", &text);
  addScript(
      "main.iet",
      ScriptBuilder().tag("wait", P{{"scenario", "1"}, {"input", "1"}}).tag("record", P{{"after", "1"}}));
  bootAndRun(2);
  EXPECT_TRUE(recorded.empty());
  keys->next.insert(IRoleInput::ROLE_DECIDE);
  run(1);
  EXPECT_EQ(text.skipped, std::vector<std::string>{""});
  EXPECT_EQ(vars->main["s.clickskip"], "1");
  EXPECT_EQ(recorded, std::vector<std::string>{"after=1"});
}

class LoggingParticipant : public IFrameParticipant {
 public:
  LoggingParticipant(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void update(std::uint32_t) override { m_log.push_back(m_name); }
  void keepAlive(std::uint32_t) override { m_log.push_back("keepAlive " + m_name); }
  void reset() override { m_log.push_back("reset " + m_name); }
  void pause(bool paused) override { m_log.push_back((paused ? "pause " : "resume ") + m_name); }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

// A subsystem's participant runs after the engine's own steps (deferred calls included)
// and before the script; window moves only keep it alive; a boot resets it.
TEST_F(EngineTest, ParticipantJoinsTheFrameAfterTheEngineSteps) {
  std::vector<std::string> events;
  LoggingParticipant participant(events, "late");
  engine->registerFrameParticipant(&participant);
  engine->registerTag("note", [&events](CScriptBlock&, bool) { events.push_back("script"); });
  addScript("main.iet", ScriptBuilder().tag("note").tag("stop"));
  ASSERT_FALSE(engine->boot(false));
  engine->defer([&events] { events.push_back("deferred"); });
  run(1);
  engine->modalFrame(5000);
  EXPECT_EQ(events, (std::vector<std::string>{"reset late", "deferred", "late", "script", "keepAlive late"}));
}

// Participants run by slot whatever order they register in, those of one slot in their
// registration order; the slots before the bookkeeping run before the deferred calls.
TEST_F(EngineTest, ParticipantsRunInTheOrderOfTheirSlots) {
  std::vector<std::string> events;
  const std::pair<const char*, FrameSlot> registrations[] = {
      {"late", FrameSlot::Late},   {"net", FrameSlot::Net},     {"text", FrameSlot::Text},
      {"video", FrameSlot::Video}, {"sound", FrameSlot::Sound}, {"sound2", FrameSlot::Sound},
  };
  std::vector<std::unique_ptr<LoggingParticipant>> participants;
  for (const auto& [name, slot] : registrations) {
    participants.push_back(std::make_unique<LoggingParticipant>(events, name));
    engine->registerFrameParticipant(participants.back().get(), slot);
  }
  addScript("main.iet", ScriptBuilder().tag("stop"));
  ASSERT_FALSE(engine->boot(false));
  events.clear();
  engine->defer([&events] { events.push_back("deferred"); });
  run(1);
  EXPECT_EQ(events,
            (std::vector<std::string>{"sound", "sound2", "video", "deferred", "text", "net", "late"}));
}

// One registered during a frame joins that frame when its slot is still to come, and the
// next frame otherwise.
TEST_F(EngineTest, ParticipantRegisteredDuringAFrameJoinsWhenItsSlotIsAhead) {
  std::vector<std::string> events;
  LoggingParticipant ahead(events, "ahead");
  LoggingParticipant behind(events, "behind");
  addScript("main.iet", ScriptBuilder().tag("stop"));
  ASSERT_FALSE(engine->boot(false));
  engine->defer([&] {
    engine->registerFrameParticipant(&ahead, FrameSlot::Text);
    engine->registerFrameParticipant(&behind, FrameSlot::Sound);
  });
  run(1);
  EXPECT_EQ(events, std::vector<std::string>{"ahead"});
  run(1);
  EXPECT_EQ(events, (std::vector<std::string>{"ahead", "behind", "ahead"}));
}

// The avoid mode pauses every participant (sounds, videos) while it is on, once each way.
TEST_F(EngineTest, AvoidModePausesTheParticipants) {
  std::vector<std::string> events;
  LoggingParticipant sound(events, "sound");
  engine->registerFrameParticipant(&sound, FrameSlot::Sound);
  engine->setAvoid(true);
  engine->setAvoid(true);
  engine->setAvoid(false);
  EXPECT_EQ(events, (std::vector<std::string>{"pause sound", "resume sound"}));
}

}  // namespace
}  // namespace velmora::test
