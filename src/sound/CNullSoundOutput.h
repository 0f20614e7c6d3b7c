// CNullSoundOutput: a silent sound output whose voices play at the pace of a given
// millisecond clock. Headless runs hand it the fixed frame clock, so every fade, end of
// play and sound wait lands on the same frame in every run; a machine without a sound
// device gets it with the real clock and runs silent.
#pragma once

#include <deque>
#include <functional>

#include "sound/ISoundOutput.h"

namespace velmora {

class CNullSoundOutput : public ISoundOutput {
 public:
  using Clock = std::function<std::uint32_t()>;
  explicit CNullSoundOutput(Clock clock) : m_clock(std::move(clock)) {}

  std::unique_ptr<ISoundVoice> createVoice(int sampleRate, int bits, int channels,
                                           std::string& error) override;
  std::uint32_t now() const override { return m_clock ? m_clock() : 0; }
  const char* name() const override { return "null"; }

  // What a voice was last told, for checks of what would be heard.
  class CVoice : public ISoundVoice {
   public:
    CVoice(const CNullSoundOutput& output, double bytesPerMillisecond)
        : m_output(output), m_bytesPerMillisecond(bytesPerMillisecond) {}
    bool queue(const void* pcm, int bytes) override;
    int takeProcessed() override;
    bool start(bool loop) override;
    void stop() override;
    bool isPlaying() override;
    bool setGain(double gain) override;
    bool setBalance(double left, double right) override;
    double gain() const { return m_gain; }
    double left() const { return m_left; }
    double right() const { return m_right; }

   private:
    void advance();

    const CNullSoundOutput& m_output;
    double m_bytesPerMillisecond;
    std::deque<double> m_durations;  // of the queued buffers, in ms
    double m_headStart = 0;          // when the first queued buffer began
    int m_processed = 0;
    bool m_playing = false;
    bool m_looping = false;
    double m_gain = 1;
    double m_left = 1;
    double m_right = 1;
  };

 private:
  Clock m_clock;
};

}  // namespace velmora
