// The real output path: OpenAL Soft with its wave-file writer as the device. A tone is
// played through CSoundPlayer with a pan, then faded to nothing; the written file must
// be as long as the run, louder on the side the pan points to, and silent after the fade.
#include "sound/COpenAlOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "SoundTestFiles.h"
#include "sound/CSoundPlayer.h"
#include "sound/CWave.h"

namespace velmora {
namespace {

using namespace soundtest;

struct Levels {
  double left = 0;
  double right = 0;
};

// RMS of each channel of 16-bit stereo PCM between two times (ms).
Levels levels(const std::string& pcm, int rate, int fromMs, int toMs) {
  const std::size_t first = static_cast<std::size_t>(rate) * fromMs / 1000 * 4;
  const std::size_t last = std::min(pcm.size(), static_cast<std::size_t>(rate) * toMs / 1000 * 4);
  double left = 0, right = 0;
  std::size_t frames = 0;
  for (std::size_t at = first; at + 4 <= last; at += 4, ++frames) {
    const auto sample = [&pcm](std::size_t i) {
      return static_cast<std::int16_t>(static_cast<unsigned char>(pcm[i]) |
                                       (static_cast<unsigned char>(pcm[i + 1]) << 8));
    };
    left += double(sample(at)) * sample(at);
    right += double(sample(at + 2)) * sample(at + 2);
  }
  if (frames == 0) return {};
  return {std::sqrt(left / frames), std::sqrt(right / frames)};
}

// The data chunk of a WAVE file written by the device.
std::string dataChunk(const std::string& file) {
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const std::uint32_t length = static_cast<unsigned char>(file[at + 4]) |
                                 (static_cast<unsigned char>(file[at + 5]) << 8) |
                                 (static_cast<unsigned char>(file[at + 6]) << 16) |
                                 (std::uint32_t(static_cast<unsigned char>(file[at + 7])) << 24);
    if (file.compare(at, 4, "data") == 0) return file.substr(at + 8, length);
    at += 8 + length + (length & 1);
  }
  return std::string();
}

TEST(COpenAlOutput, WaveWriterHearsThePanAndTheEndOfAFade) {
  const std::string folder = scratchFolder("openal");
  const std::string written = folder + "/out.wav";
  writeBytes(folder + "/alsoft.conf",
             "[general]\nchannels = stereo\nfrequency = 44100\nsample-type = int16\ndither = false\n"
             "[wave]\nfile = " +
                 written + "\n");
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", (folder + "/alsoft.conf").c_str(), 1);

  // A full-scale mono tone of one second.
  WaveSpec spec;
  spec.rate = 44100;
  for (int i = 0; i < 44100; ++i)
    spec.data += le(static_cast<std::uint16_t>(static_cast<std::int16_t>(16000 * std::sin(i * 0.0627))), 2);
  writeBytes(folder + "/tone.wav", makeWave(spec));
  auto tone = std::make_shared<CWave>();
  ASSERT_FALSE(tone->open(openFile(folder + "/tone.wav")));

  // The fade is placed by how much of the file the device has written, not by the wall
  // clock: everything before fadeAt was mixed before the fade, however late a loaded
  // machine runs the mixer or this loop.
  const auto started = std::chrono::steady_clock::now();
  auto since = [&started] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
        .count();
  };
  auto writtenMs = [&written] {
    std::error_code error;
    const auto size = std::filesystem::file_size(written, error);
    const std::uintmax_t headerAtMost = 100;
    return error || size < headerAtMost ? 0 : static_cast<int>((size - headerAtMost) / (44100 * 4 / 1000));
  };
  int fadeAt = 0;
  {
    std::string error;
    std::shared_ptr<COpenAlOutput> output = COpenAlOutput::open(error);
    ASSERT_TRUE(output) << error;
    CSoundPlayer player(output);
    // Long halves, so that a loaded machine cannot starve the device.
    ASSERT_FALSE(player.open(tone, 300));
    player.setPan(600);
    ASSERT_FALSE(player.play(true));
    auto runUntilWritten = [&](int ms) {
      while (writtenMs() < ms && since() < 20000) {
        player.update();
        EXPECT_NE(player.getState(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    };
    // The device writes silence until the source starts, which a loaded machine delays:
    // the fade waits long enough for the looping tone to be heard before it.
    runUntilWritten(1200);
    fadeAt = writtenMs();
    player.setVolume(0);
    runUntilWritten(fadeAt + 300);
  }
  unsetenv("ALSOFT_DRIVERS");
  unsetenv("ALSOFT_CONF");
  ASSERT_GE(fadeAt, 1200) << "the device wrote too little in 20 s";

  const std::string pcm = dataChunk(readBytes(written));
  const double seconds = pcm.size() / (44100.0 * 4);
  EXPECT_GT(seconds, 0.8);
  EXPECT_LT(seconds, 4.0);
  // Where the tone begins in the file depends on the device's start-up: levels are
  // taken from there on.
  int onset = 0;
  while (onset < fadeAt && levels(pcm, 44100, onset, onset + 5).right < 1000) onset += 5;
  ASSERT_LT(onset + 160, fadeAt) << "the tone did not start well before the fade";
  const Levels playing = levels(pcm, 44100, onset + 10, onset + 160);
  const int end = static_cast<int>(seconds * 1000);
  // A mix period and the writer's buffer may still hold sound mixed before the fade.
  ASSERT_GE(end, fadeAt + 250);
  const Levels afterFade = levels(pcm, 44100, fadeAt + 100, end);
  std::printf(
      "pan 600: left %.0f right %.0f; after the fade: left %.1f right %.1f; %.3f s, onset %d ms, "
      "fade at %d ms\n",
      playing.left, playing.right, afterFade.left, afterFade.right, seconds, onset, fadeAt);
  EXPECT_GT(playing.right, 3000);
  // Pan 600 asks for the left side at 0.4 of the right; the device's panning law gives
  // about 0.5 through the position.
  EXPECT_GT(playing.left, playing.right * 0.25);
  EXPECT_LT(playing.left, playing.right * 0.75);
  EXPECT_LT(afterFade.left + afterFade.right, 1.0);
}

}  // namespace
}  // namespace velmora
