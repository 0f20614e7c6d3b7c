// The sound tags and managers on the silent output, a test clock and a tween registry
// of their own: fades and cross-fades sampled mid-way and at the end, channel gains,
// skipping, the finish event, remembering for loads and "get_sound_info".
#include "sound/CSoundTags.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "SoundTestFiles.h"
#include "display/CTweenRegistry.h"
#include "file/Charset.h"
#include "save/CSerializer.h"
#include "script/CEngineVariables.h"
#include "sound/CNullSoundOutput.h"
#include "sound/CSoundPlayer.h"

namespace velmora {
namespace {

using namespace soundtest;

// Stands in for the engine around the sound tags. Log lines, finish handlers and the skip flags
// stay in public fields so the tests can set and inspect them. The clock is a plain field that
// only `frames` moves.
class FakeHost : public ISoundHost {
 public:
  // Prefixes the block's name and goes through `log`, so messages about a tag land in `logged`
  // like any other.
  void logBlock(int level, const CScriptBlock& block, const std::string& message) override {
    log(level, block.name() + ": " + message);
  }
  void log(int level, const std::string& message) override {
    // Each entry is the level in decimal, a space, then the message. The bad-file test searches
    // these strings for the message text and the file name.
    logged.push_back(std::to_string(level) + " " + message);
  }
  IScriptVariables& variables() override { return vars; }
  bool skipping() const override { return skip; }
  bool debugSkipping() const override { return debugSkip; }
  std::string currentFile() const override { return "main.iet"; }
  // Keeps a copy of the handler block. The finish tests read its "label" and the "file" that was
  // filled in from `currentFile`.
  void soundFinished(const CScriptBlock& handler) override { fired.push_back(handler); }
  int now() const override { return static_cast<int>(clock); }

  CEngineVariables vars{CharsetUtf8};
  std::vector<std::string> logged;
  std::vector<CScriptBlock> fired;
  bool skip = false;
  bool debugSkip = false;
  // Starts at 1000 so that a start time of 1000 stands for "before the first frame". Every frame
  // sets it to 1000 plus the elapsed milliseconds.
  std::uint32_t clock = 1000;
};

// The players' factory, keeping every player it made.
class CKeepingFactory : public CSoundPlayerFactory {
 public:
  using CSoundPlayerFactory::CSoundPlayerFactory;
  // Hands the player on unchanged but keeps a shared pointer to it. `players` lists players in
  // creation order, so in the pause test [0] is the music and [1] the effect.
  std::shared_ptr<ISoundPlayer> create() override {
    players.push_back(CSoundPlayerFactory::create());
    return players.back();
  }
  std::vector<std::shared_ptr<ISoundPlayer>> players;
};

class SoundTags : public ::testing::Test {
 protected:
  SoundTags() {
    folder = scratchFolder("tags");
    // 8000 Hz 8-bit mono: one second is 8000 bytes.
    for (const auto& [name, seconds] : {std::pair{"long.wav", 3.0}, std::pair{"short.wav", 0.2}}) {
      WaveSpec spec;
      spec.bits = 8;
      // At 8000 bytes a second, 3.0 s gives 24000 bytes and 0.2 s gives 1600 bytes, all of the
      // byte 0x90.
      spec.data = std::string(static_cast<std::size_t>(8000 * seconds), '\x90');
      writeBytes(folder + "/" + name, makeWave(spec));
    }
    // After the move `CSoundTags` owns the host. The raw pointer stays valid for as long as `tags`
    // lives, and the lambdas below rely on that.
    auto hostPointer = std::make_unique<FakeHost>();
    host = hostPointer.get();
    // The silent output reads time through this lambda, so its playback position follows the test
    // clock and never the wall clock.
    output = std::make_shared<CNullSoundOutput>([this] { return host->clock; });
    factory = std::make_shared<CKeepingFactory>(output);
    // `tweens` is declared before `tags`, so it is constructed before it and destroyed after it.
    tags = std::make_unique<CSoundTags>(std::move(hostPointer), factory,
                                        CSoundLoaders::createDefault(nullptr), tweens);
    // Collects every tag handler by its tag name. `run` and the restoring loop look them up here.
    tags->install(
        [this](const std::string& name, CSoundTags::TagHandler handler) { handlers[name] = handler; });
    // 1000 is full volume. Effective volumes scale with these values, for example 500 halves every
    // effect.
    host->vars.setInt("s.bgmvol", 1000);
    host->vars.setInt("s.sevol", 1000);
  }

  // Runs a tag written as name and parameter pairs; files are taken from the folder.
  void run(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters = {},
           bool restoring = false) {
    // Only the "file" value gets the scratch folder prefixed. All other values are passed as
    // written.
    CScriptBlock block(name, 1);
    for (auto& [key, value] : parameters) block.set(key, key == "file" ? folder + "/" + value : value);
    // A missing handler fails the test and returns from `run` only.
    ASSERT_TRUE(handlers.count(name)) << name;
    handlers[name](block, restoring);
  }
  // One engine frame of 1000/60 ms: tweens advance, then the sound step.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      ++frame;
      // The division truncates: frame 1 is at 1016, frame 30 at 1500, frame 60 at 2000.
      host->clock = 1000u + static_cast<std::uint32_t>(frame) * 1000u / 60u;
      // Tweens advance before the sound step, so a gain a tween sets in this frame reaches the
      // players in the same frame.
      tweens.update(host->clock);
      tags->update();
    }
  }
  // Stops at the first frame at or past the target. For example, advanceTo(1017) needs clock ≥
  // 2017; frame 61 is at 2016, so it ends on frame 62 at 2033.
  void advanceTo(std::uint32_t milliseconds) {
    while (host->clock < 1000u + milliseconds) frames(1);
  }
  int musicVolume() { return tags->music().effectiveVolume(tags->musicId()); }
  int effectVolume(const std::string& channel) {
    return tags->effects().effectiveVolume(tags->channelId(channel));
  }

  std::string folder;
  FakeHost* host = nullptr;
  std::shared_ptr<CNullSoundOutput> output;
  std::shared_ptr<CKeepingFactory> factory;
  CTweenRegistry tweens;
  std::unique_ptr<CSoundTags> tags;
  std::map<std::string, CSoundTags::TagHandler> handlers;
  int frame = 0;
};

TEST_F(SoundTags, FadeInAndGainFadeReachTheirMiddleAndEnd) {
  // The fade starts at frame 1 (1016). At 1500 about 484 ms of 1000 have passed, giving about 484,
  // within the tolerance of 20.
  run("sfadein", {{"file", "long.wav"}, {"time", "1000"}});
  ASSERT_NE(tags->musicId(), 0);
  EXPECT_EQ(musicVolume(), 0);
  advanceTo(500);
  EXPECT_NEAR(musicVolume(), 500, 20);
  // A tween starts at the first frame after its tag, so it ends one frame late.
  advanceTo(1017);
  EXPECT_EQ(musicVolume(), 1000);
  // This tag runs at 2033, so the tween starts at the next frame, 2050. advanceTo(2050) ends at
  // 3050, halfway through 2000 ms from 1000 down to 0, which gives 500.
  run("sfade", {{"gain", "0"}, {"time", "2000"}});
  advanceTo(2050);
  EXPECT_NEAR(tags->music().getGain(tags->musicId()), 500, 10);
  // A new fade cancels the running one: full volume at once, and it stays there.
  run("sfade", {{"gain", "1000"}, {"time", "0"}});
  EXPECT_EQ(musicVolume(), 1000);
  // Checks that the cancelled fade does not carry on lowering the gain in later frames.
  advanceTo(3500);
  EXPECT_EQ(tags->music().getGain(tags->musicId()), 1000);
}

TEST_F(SoundTags, CrossFadeMovesBothMusicsAndASecondOneCutsTheFirstOff) {
  run("splay", {{"file", "long.wav"}});
  const int first = tags->musicId();
  // The earlier music becomes the cross-fade partner and falls while the new one rises, so both
  // sit near 500 halfway.
  run("sxfade", {{"file", "long.wav"}, {"time", "1000"}});
  const int second = tags->musicId();
  EXPECT_EQ(tags->crossfadeId(), first);
  advanceTo(500);
  EXPECT_NEAR(tags->music().effectiveVolume(first), 500, 20);
  EXPECT_NEAR(tags->music().effectiveVolume(second), 500, 20);
  // Runs at 1500, while the first cross-fade is still going.
  run("sxfade", {{"file", "long.wav"}, {"time", "1000"}});
  EXPECT_FALSE(tags->music().exists(first)) << "cut off at once";
  EXPECT_EQ(tags->crossfadeId(), second);
  // The second music started fading out at frame 31 (1516) and has ended by 2600. The third faded
  // in over the same 1000 ms and is at full volume.
  advanceTo(1600);
  EXPECT_FALSE(tags->music().exists(second)) << "removed when its fade-out ended";
  EXPECT_EQ(musicVolume(), 1000);
}

TEST_F(SoundTags, ChannelGainAndMasterVolumeMultiply) {
  run("seplay", {{"id", "bell"}, {"file", "long.wav"}});
  // A frame is needed because `update` is what reads the volume variables and applies them.
  frames(1);
  EXPECT_EQ(effectVolume("bell"), 1000);
  // The channel gain is read from a variable named after the channel id.
  host->vars.setInt("s.segain.bell", 500);
  frames(1);
  EXPECT_EQ(effectVolume("bell"), 500);
  // 1000 x 500/1000 x 500/1000 gives 250.
  host->vars.setInt("s.sevol", 500);
  frames(1);
  EXPECT_EQ(effectVolume("bell"), 250);
  // The same channel again stops the sound that played there at once.
  const int old = tags->channelId("bell");
  // Replacing the sound and applying the gains both happen inside the tag, with no frame in
  // between.
  run("seplay", {{"id", "bell"}, {"file", "long.wav"}, {"gain", "800"}});
  EXPECT_FALSE(tags->effects().exists(old));
  EXPECT_EQ(effectVolume("bell"), 200) << "500 x 500/1000 x 800/1000, the channel gain at once";
}

TEST_F(SoundTags, SkippableEffectsPlayNothingWhileSkipping) {
  host->skip = true;
  // With `skip` set, only the effect marked skippable is left out.
  run("seplay", {{"id", "a"}, {"file", "short.wav"}, {"skippable", "1"}});
  run("seplay", {{"id", "b"}, {"file", "short.wav"}, {"skippable", "0"}});
  EXPECT_EQ(tags->channelId("a"), 0);
  EXPECT_NE(tags->channelId("b"), 0);
  host->skip = false;
  // Debug skipping leaves out an effect with no "skippable" parameter, and music as well.
  host->debugSkip = true;
  run("seplay", {{"id", "c"}, {"file", "short.wav"}});
  run("splay", {{"file", "long.wav"}});
  EXPECT_EQ(tags->channelId("c"), 0);
  EXPECT_EQ(tags->musicId(), 0);
  EXPECT_TRUE(tags->memory().hasMusic) << "a music tag remembers even while nothing plays";
}

TEST_F(SoundTags, FinishHandlerFiresOnceWhenAOncePlayedEffectEnds) {
  // A 50 ms buffer makes the silent output refill often, so the end is noticed within about one
  // refill.
  run("seplay", {{"id", "se"}, {"file", "short.wav"}, {"buffer", "50"}});
  run("setonsoundfinish", {{"id", "se"}, {"label", "*done"}});
  // No sound plays on channel "nothing", so this handler is expected never to fire.
  run("setonsoundfinish", {{"id", "nothing"}, {"label", "*never"}});
  int id = 0, start = 0;
  ASSERT_TRUE(tags->channelSound("se", id, start));
  // The start time is the host's `now()` when the tag ran, before any frame.
  EXPECT_EQ(start, 1000);
  // 0.2 s of data in 50 ms halves: the end is reported at the refill 250 ms after the start.
  while (tags->effectPlaying(id)) frames(1);
  // 1250 is frame 15 (15000/60 = 250 ms).
  EXPECT_EQ(host->clock, 1250u);
  // The 30 frames give time for the finish event to be handled; it must still have fired exactly
  // once.
  frames(30);
  ASSERT_EQ(host->fired.size(), 1u);
  EXPECT_EQ(host->fired[0].get("label"), "*done");
  EXPECT_EQ(host->fired[0].get("file"), "main.iet");
  EXPECT_FALSE(tags->channelSound("se", id, start)) << "the channel leaves the map once stopped";
}

TEST_F(SoundTags, LoopingMusicNeverEndsAndOnceMusicEndsOnce) {
  run("splay", {{"file", "short.wav"}, {"buffer", "50"}});
  // A handler with no label, set on the music.
  run("setonsoundfinish");
  // 120 frames is two seconds.
  frames(120);
  EXPECT_TRUE(tags->music().isPlaying(tags->musicId())) << "two seconds of a looping 0.2 s sound";
  EXPECT_TRUE(host->fired.empty());
  run("splay", {{"file", "short.wav"}, {"buffer", "50"}, {"loop", "0"}});
  // A non-looping music is not remembered for loads, so the memory drops the music.
  EXPECT_FALSE(tags->memory().hasMusic);
  run("setonsoundfinish", {{"label", "*end"}});
  // One second, far past the 0.2 s sound.
  frames(60);
  EXPECT_FALSE(tags->music().isPlaying(tags->musicId()));
  EXPECT_EQ(host->fired.size(), 1u);
}

TEST_F(SoundTags, RemembersLoopingCommandsWithLaterChangesAndSavesThem) {
  run("splay", {{"file", "long.wav"}});
  // Later fade and pan tags change the remembered music block, not just the playing sound.
  run("sfade", {{"gain", "300"}});
  run("span", {{"pan", "-200"}});
  run("seplay", {{"id", "rain"}, {"file", "long.wav"}, {"loop", "1"}});
  run("sepan", {{"id", "rain"}, {"pan", "400"}});
  // A non-looping effect leaves an entry whose block has an empty name, which `blocksToRestore`
  // skips.
  run("seplay", {{"id", "once"}, {"file", "short.wav"}});
  run("voice", {{"id", "v"}, {"file", "short.wav"}});
  // Both voice tags go to the voices' page, in order.
  run("/voice");
  run("sefadeout", {{"id", "ghost"}});  // no sound there: only the memory is affected
  const CSoundMemory& memory = tags->memory();
  ASSERT_TRUE(memory.hasMusic);
  EXPECT_EQ(memory.music.get("gain"), "300");
  EXPECT_EQ(memory.music.get("pan"), "-200");
  EXPECT_EQ(memory.effects.at("rain").get("pan"), "400");
  EXPECT_TRUE(memory.effects.at("once").name().empty());
  EXPECT_EQ(tags->voices().page().size(), 2u);
  EXPECT_EQ(tags->voices().page()[1].name(), "/voice");

  CSerializer writer;
  writer.put(memory);
  CSerializer reader;
  // `attach` and `get` return false on success.
  ASSERT_FALSE(reader.attach(writer.finish()));
  CSoundMemory copy;
  ASSERT_FALSE(reader.get(copy));
  const std::vector<CScriptBlock> blocks = copy.blocksToRestore();
  // Only the music and the looping "rain" come back, music first.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], memory.music);
  EXPECT_EQ(blocks[1], memory.effects.at("rain"));

  // Restoring plays again without touching the memory; a restored voice plays nothing.
  tags->reset();
  for (CScriptBlock block : blocks) handlers[block.name()](block, true);
  run("voice", {{"id", "v"}, {"file", "short.wav"}}, true);
  EXPECT_NE(tags->musicId(), 0);
  EXPECT_EQ(tags->music().getGain(tags->musicId()), 300);
  EXPECT_EQ(tags->effects().getPan(tags->channelId("rain")), 400);
  EXPECT_EQ(tags->channelId("v"), 0);
  EXPECT_FALSE(tags->memory().hasMusic);
  run("sstop");
  EXPECT_EQ(tags->musicId(), 0);
}

TEST_F(SoundTags, SoundInfoAnswersForChannelsAndMusic) {
  run("splay", {{"file", "long.wav"}, {"gain", "700"}, {"pan", "-300"}});
  run("seplay", {{"id", "b"}, {"file", "long.wav"}, {"pan", "250"}});
  // A 0.2 s effect with a 50 ms buffer: ended within the 500 ms of 30 frames.
  run("seplay", {{"id", "a"}, {"file", "short.wav"}, {"buffer", "50"}});
  frames(30);  // "a" has ended by now
  CScriptBlock query("var");
  query.set("name", "i");
  // Without an "id" the answer covers the music under "i." and every channel under "i.N."; "a" is
  // listed first even though "b" started first.
  ASSERT_FALSE(tags->answerSoundInfo(query));
  IScriptVariables& v = host->vars;
  EXPECT_EQ(v.getInt("i.playing"), 1);
  EXPECT_EQ(v.getInt("i.gain"), 700);
  EXPECT_EQ(v.getInt("i.pan"), -300);
  EXPECT_EQ(v.getInt("i.size"), 2);
  EXPECT_EQ(v.getString("i.0.id"), "a");
  EXPECT_EQ(v.getInt("i.0.playing"), 0);
  EXPECT_EQ(v.getString("i.1.id"), "b");
  EXPECT_EQ(v.getInt("i.1.playing"), 1);
  EXPECT_EQ(v.getInt("i.1.pan"), 250);
  query.set("name", "u");
  query.set("id", "unknown");
  // An unknown channel sets only "playing", to 0.
  tags->answerSoundInfo(query);
  EXPECT_EQ(v.getInt("u.playing"), 0);
  EXPECT_FALSE(v.exists("u.gain"));
}

TEST_F(SoundTags, PauseSilencesEverySoundAndNewOnesToo) {
  run("splay", {{"file", "long.wav"}, {"gain", "600"}});
  tags->setPaused(true);
  run("seplay", {{"id", "x"}, {"file", "long.wav"}});
  ASSERT_EQ(factory->players.size(), 2u);
  // Pausing drives every player's volume to 0, including those created after the pause began.
  EXPECT_EQ(factory->players[0]->getVolume(), 0);
  EXPECT_EQ(factory->players[1]->getVolume(), 0) << "started during the pause";
  host->vars.setInt("s.bgmvol", 500);
  // A volume change during the pause is held back and does not reach the player.
  frames(1);
  EXPECT_EQ(factory->players[0]->getVolume(), 0);
  tags->setPaused(false);
  // On resume the new master volume applies: 500 x 600/1000 gives 300.
  EXPECT_EQ(factory->players[0]->getVolume(), 300);
  EXPECT_EQ(factory->players[1]->getVolume(), 1000);
}

TEST_F(SoundTags, BadFilesReportTheMessageAndChangeNothing) {
  // Only the Ogg capture pattern and text, so opening it fails after the file is found.
  writeBytes(folder + "/broken.ogg", "OggS but nothing more");
  run("splay", {{"file", "long.wav"}});
  const int music = tags->musicId();
  run("sxfade", {{"file", "missing.ogg"}, {"time", "500"}});
  // A file that fails to load leaves no current music.
  EXPECT_EQ(tags->musicId(), 0);
  EXPECT_EQ(tags->crossfadeId(), music) << "the old music fades out all the same";
  run("seplay", {{"id", "x"}, {"file", "broken.ogg"}});
  EXPECT_EQ(tags->channelId("x"), 0);
  int messages = 0;
  for (const std::string& line : host->logged)
    if (line.find("指定されたファイルは見つからないか、非対応形式です。") != std::string::npos) ++messages;
  EXPECT_EQ(messages, 2);
  EXPECT_NE(host->logged.back().find("broken.ogg"), std::string::npos) << host->logged.back();
}

}  // namespace
}  // namespace velmora
