// The streaming player on the silent output driven by a test clock: ring-buffer sizes,
// what goes on the voice (loops, companions, silence padding), when the end is
// reported, and the volume and pan levels.
#include "sound/CSoundPlayer.h"

#include <gtest/gtest.h>

#include "SoundTestFiles.h"
#include "sound/CNullSoundOutput.h"
#include "sound/CWave.h"

namespace velmora {
namespace {

using namespace soundtest;

// The silent output, keeping every byte queued on its voices.
class CRecordingOutput : public CNullSoundOutput {
 public:
  // The output reads its time from the clock field, so a test moves time forward by adding to
  // clock.
  CRecordingOutput() : CNullSoundOutput([this] { return clock; }) {}
  class CRecordingVoice : public CVoice {
   public:
    // The rate passed to CVoice is bytes per millisecond: for ramp8.wav, 22050 × 1 × 1 / 1000 =
    // 22.05.
    CRecordingVoice(CRecordingOutput& output, double rate) : CVoice(output, rate), m_output(output) {}
    // Records the bytes before handing them to the base voice, so queued holds everything in the
    // order it was queued across all voices of this output.
    bool queue(const void* pcm, int bytes) override {
      m_output.queued.append(static_cast<const char*>(pcm), static_cast<std::size_t>(bytes));
      ++m_output.buffers;
      return CVoice::queue(pcm, bytes);
    }
    // Records only the loop flag of the latest start.
    bool start(bool loop) override {
      m_output.startedLooping = loop;
      return CVoice::start(loop);
    }

   private:
    CRecordingOutput& m_output;
  };
  // lastVoice points at the newest voice, which the caller owns through the returned unique_ptr.
  std::unique_ptr<ISoundVoice> createVoice(int rate, int bits, int channels, std::string&) override {
    auto voice = std::make_unique<CRecordingVoice>(*this, rate * (bits / 8) * channels / 1000.0);
    lastVoice = voice.get();
    return voice;
  }
  std::uint32_t clock = 1000;
  std::string queued;
  int buffers = 0;
  bool startedLooping = false;
  CRecordingVoice* lastVoice = nullptr;
};

std::shared_ptr<ISound> openWave(const std::string& name) {
  auto wave = std::make_shared<CWave>();
  EXPECT_FALSE(wave->open(openFile(fixture(name)))) << name;
  return wave;
}

// Runs frames of step ms until the player stops or the limit passes; the clock when it stopped.
std::uint32_t runUntilStopped(CSoundPlayer& player, CRecordingOutput& output, int step, int limit) {
  // update runs before the clock moves, so the returned clock is the time of the update that
  // stopped the player, not one step after it.
  for (int elapsed = 0; elapsed <= limit && player.getState() != 0; elapsed += step) {
    player.update();
    if (player.getState() == 0) break;
    output.clock += static_cast<std::uint32_t>(step);
  }
  return output.clock;
}

TEST(CSoundPlayer, HalfBuffersFollowTheBufferLength) {
  auto output = std::make_shared<CRecordingOutput>();
  struct Case {
    int buffer;
    int halfBytes;
  };
  // ramp8.wav: 22050 bytes a second.
  for (const Case& c : {Case{0, 44100}, Case{50, 1102}, Case{1, 22}, Case{10000000, 22050 * 60}}) {
    CSoundPlayer player(output);
    ASSERT_FALSE(player.open(openWave("ramp8.wav"), c.buffer));
    EXPECT_EQ(player.halfBufferBytes(), c.halfBytes) << c.buffer;
    EXPECT_FALSE(player.wholeSoundMode());
  }
  CSoundPlayer whole(output);
  ASSERT_FALSE(whole.open(openWave("ramp8.wav"), -1));
  EXPECT_TRUE(whole.wholeSoundMode());
  // A false return from play means success, and a length of -1 selects whole-sound mode.
  EXPECT_TRUE(whole.play(false) == false && whole.getState() == ISoundPlayer::PLAYING_ONCE);
  // Opening nothing, or playing with nothing open, returns true, which is failure.
  EXPECT_TRUE(CSoundPlayer(output).open(nullptr, 0));
  EXPECT_TRUE(CSoundPlayer(output).play(false)) << "nothing open";
}

TEST(CSoundPlayer, OncePlayedSoundPadsWithSilenceAndEndsTwoRefillsAfterItsData) {
  auto output = std::make_shared<CRecordingOutput>();
  auto player = std::make_shared<CSoundPlayer>(output);
  ASSERT_FALSE(player->open(openWave("ramp8.wav"), 50));  // 2205 bytes in halves of 1102
  int finished = 0;
  player->setFinishHandler([&finished] { ++finished; });
  ASSERT_FALSE(player->play(false));
  EXPECT_EQ(player->getStartTime(), 1000);
  EXPECT_EQ(player->getState(), ISoundPlayer::PLAYING_ONCE);
  // Halves hand back every 50 ms: data in the first three fills, silence in the fourth,
  // and the end at the fifth refill, once the last real sample has been heard.
  const std::uint32_t stopped = runUntilStopped(*player, *output, 10, 1000);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(stopped, 1150u);
  const std::string data = waveData(fixture("ramp8.wav"));
  // Four halves of 1102 bytes make 4408 bytes, of which the first 2205 are data and the remaining
  // 2203 are silence.
  ASSERT_EQ(output->queued.size(), 4u * 1102u);
  EXPECT_TRUE(samePcm(output->queued.substr(0, data.size()), data));
  EXPECT_EQ(output->queued.substr(data.size()), std::string(4 * 1102 - data.size(), '\x80'))
      << "8-bit silence is 128";
  // An update after the end must not call the finish handler a second time.
  player->update();
  EXPECT_EQ(finished, 1) << "reported once";
}

TEST(CSoundPlayer, LoopingStreamPlaysTheIntroOnceThenTheCompanionAgainAndAgain) {
  auto output = std::make_shared<CRecordingOutput>();
  CSoundPlayer player(output);
  ASSERT_FALSE(player.open(openWave("pcm_a.wav"), 30));  // 480-byte halves
  ASSERT_FALSE(player.play(true));
  EXPECT_EQ(player.getState(), ISoundPlayer::LOOPING);
  // 200 frames of 10 ms advance the clock by two seconds.
  for (int frame = 0; frame < 200; ++frame, output->clock += 10) player.update();
  const std::string a = waveData(fixture("pcm_a.wav"));
  const std::string b = waveData(fixture("pcm_b.wav"));
  // The expected stream is pcm_a.wav once, followed by pcm_b.wav repeated as often as needed.
  std::string expected = a;
  while (expected.size() < output->queued.size()) expected += b;
  EXPECT_GT(output->queued.size(), a.size() + 3 * b.size());
  EXPECT_TRUE(samePcm(output->queued, expected.substr(0, output->queued.size())));
  EXPECT_EQ(player.getState(), ISoundPlayer::LOOPING);
}

TEST(CSoundPlayer, WholeSoundModeHoldsBothPartsAndLoopsOnTheVoice) {
  auto output = std::make_shared<CRecordingOutput>();
  CSoundPlayer player(output);
  ASSERT_FALSE(player.open(openWave("pcm_a.wav"), -1));
  ASSERT_FALSE(player.play(true));
  // The whole sound goes on the voice as one buffer holding pcm_a.wav followed by pcm_b.wav, and
  // looping is left to the voice.
  EXPECT_EQ(output->buffers, 1);
  EXPECT_TRUE(output->startedLooping);
  EXPECT_TRUE(samePcm(output->queued, waveData(fixture("pcm_a.wav")) + waveData(fixture("pcm_b.wav"))));
  output->clock += 100000;
  player.update();
  EXPECT_EQ(player.getState(), ISoundPlayer::LOOPING);

  // Played once, its end is reported when the voice has played the buffer.
  CSoundPlayer once(output);
  int finished = 0;
  once.setFinishHandler([&finished] { ++finished; });
  ASSERT_FALSE(once.open(openWave("ramp8.wav"), -1));
  ASSERT_FALSE(once.play(false));
  // This player shares the output, whose clock already stands at 101000. Its 2205 bytes at 22.05
  // bytes a millisecond last 100 ms.
  EXPECT_EQ(runUntilStopped(once, *output, 10, 1000) - 101000u, 100u) << "2205 bytes at 22050 a second";
  EXPECT_EQ(finished, 1);
}

TEST(CSoundPlayer, StopAndPlayAgainStartFromTheTop) {
  auto output = std::make_shared<CRecordingOutput>();
  CSoundPlayer player(output);
  int finished = 0;
  player.setFinishHandler([&finished] { ++finished; });
  ASSERT_FALSE(player.open(openWave("ramp8.wav"), 20));
  ASSERT_FALSE(player.play(false));
  output->clock += 30;
  player.update();
  player.stop();
  EXPECT_EQ(player.getState(), 0);
  EXPECT_EQ(finished, 0) << "a stop is not an end of play";
  output->queued.clear();
  // After stop and a clock of 1030, play restarts from the top: 20 ms halves are 441 bytes, and
  // the new queue holds the first 441 bytes of data, not the position where playback stopped.
  ASSERT_FALSE(player.play(false));
  EXPECT_EQ(player.getStartTime(), 1030);
  EXPECT_EQ(output->queued, waveData(fixture("ramp8.wav")).substr(0, 441));
  EXPECT_FALSE(player.play(false)) << "already playing";
}

TEST(CSoundPlayer, VolumeAndPanMapToDeviceLevels) {
  struct Case {
    int value;
    int volumeMillibels;
    int panMillibels;
  };
  // For values from 1 to 999, volume is 2000 × log10(v / 1000), rounded, so 500 gives -602. Pan
  // has the magnitude 2000 × log10(1000 / (1000 − |v|)) with the sign of v, so 5 gives 4. At or
  // below 0, volume is -10000, and a pan of ±1000 gives ±10000.
  const Case cases[] = {{-5, -10000, -4}, {0, -10000, 0},   {1, -6000, 1},        {500, -602, 602},
                        {999, -1, 6000},  {1000, 0, 10000}, {-500, -10000, -602}, {-1000, -10000, -10000}};
  for (const Case& c : cases) {
    EXPECT_EQ(CSoundPlayer::volumeToMillibels(c.value), c.volumeMillibels) << c.value;
    EXPECT_EQ(CSoundPlayer::panToMillibels(c.value), c.panMillibels) << c.value;
  }
  auto output = std::make_shared<CRecordingOutput>();
  CSoundPlayer player(output);
  ASSERT_FALSE(player.open(openWave("ramp8.wav"), 0));
  player.setVolume(500);
  player.setPan(500);
  // A volume of 500 is a gain of 0.5. A positive pan lowers the left channel, and a pan of -1000
  // silences the right channel entirely.
  EXPECT_NEAR(output->lastVoice->gain(), 0.5, 0.001);
  EXPECT_NEAR(output->lastVoice->left(), 0.5, 0.001);
  EXPECT_EQ(output->lastVoice->right(), 1.0);
  player.setPan(-1000);
  EXPECT_EQ(output->lastVoice->left(), 1.0);
  EXPECT_EQ(output->lastVoice->right(), 0.0);
  EXPECT_EQ(player.getVolume(), 500);
  EXPECT_EQ(player.getPan(), -1000);
}

TEST(CSoundPlayer, SilenceNeverEnds) {
  auto output = std::make_shared<CRecordingOutput>();
  CSoundPlayer player(output);
  ASSERT_FALSE(player.open(std::make_shared<CSoundPlayer::CSilence>(), 1));
  ASSERT_FALSE(player.play(false));
  // 50 frames of 16 ms make 800 ms, yet the silent sound is still playing once and has queued only
  // zero bytes.
  for (int frame = 0; frame < 50; ++frame, output->clock += 16) player.update();
  EXPECT_EQ(player.getState(), ISoundPlayer::PLAYING_ONCE);
  EXPECT_EQ(output->queued.find_first_not_of('\0'), std::string::npos);
}

}  // namespace
}  // namespace velmora
