// CSoundPlayer: an output channel that streams one ISound through a ring buffer of two
// halves, queued on one voice of the sound output and refilled from the main thread once
// a frame (update), or, in whole-sound mode, holds the entire sound in one buffer.
// Invariants: a half is written only after the voice has handed it back (it has been
// heard); a once-played sound reports its end two refills after its data ran out, so
// the last real samples are heard first; state is 0 whenever no voice plays for us.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "sound/ISound.h"
#include "sound/ISoundOutput.h"
#include "sound/ISoundPlayer.h"

namespace velmora {

class CSoundPlayer : public ISoundPlayer, public std::enable_shared_from_this<CSoundPlayer> {
 public:
  // A source of silence that never ends: 44100 Hz, 16 bits, stereo.
  class CSilence : public ISound {
   public:
    bool open(const std::shared_ptr<CFile>&) override { return false; }
    int read(void* buffer, int count) override;
    void rewind() override {}
    int getSampleRate() const override { return 44100; }
    int getBitsPerSample() const override { return 16; }
    int getChannels() const override { return 2; }
    int getDataSize() const override { return 176400; }
    int getLoopDataSize() const override { return 0; }
    const std::string& error() const override { return m_error; }

   private:
    std::string m_error;
  };

  // Half-buffers longer than this are cut to it, so a script cannot ask for gigabytes.
  static constexpr int kMaxBufferMilliseconds = 60000;

  explicit CSoundPlayer(std::shared_ptr<ISoundOutput> output);
  ~CSoundPlayer() override;

  bool open(std::shared_ptr<ISound> sound, int buffer) override;
  void close() override;
  void update() override;
  bool play(bool loop) override;
  void stop() override;
  int getState() const override { return m_state; }
  int getStartTime() const override { return m_startTime; }
  int getVolume() const override { return m_volume; }
  int getPan() const override { return m_pan; }
  FinishHandler getFinishHandler() const override { return m_finishHandler; }
  void setVolume(int volume) override;
  void setPan(int pan) override;
  void setFinishHandler(FinishHandler handler) override { m_finishHandler = std::move(handler); }
  void clearFinishHandler() override { m_finishHandler = nullptr; }

  bool isOpen() const { return m_voice != nullptr; }
  bool wholeSoundMode() const { return m_wholeSound; }
  int halfBufferBytes() const { return m_halfBytes; }

  // The device levels: hundredths of a decibel of attenuation for a volume (-10000 to
  // 0), and of a pan (negative attenuates the right side, positive the left).
  static int volumeToMillibels(int volume);
  static int panToMillibels(int pan);
  // The linear factor of a level in hundredths of a decibel (0 at -10000).
  static double millibelsToGain(int millibels);

 private:
  // Reads size bytes into the scratch buffer, rewinding when looping and padding with
  // silence at the end; the count of real bytes, or -1 when the source fails.
  int fill(int size, bool loop);
  void refillHalf();
  void finishPlaying();
  bool applyVolume();
  bool applyPan();

  std::shared_ptr<ISoundOutput> m_output;
  std::unique_ptr<ISoundVoice> m_voice;
  int m_blockAlign = 0;
  int m_halfBytes = 0;
  int m_state = STOPPED;
  int m_startTime = 0;
  int m_volume = 1000;
  int m_pan = 0;
  FinishHandler m_finishHandler;
  std::shared_ptr<ISound> m_source;
  bool m_wholeSound = false;
  int m_nextHalf = 0;
  int m_tail = 0;
  bool m_halfQueued[2] = {false, false};
  std::deque<int> m_queueOrder;  // halves on the voice, oldest first
  std::vector<unsigned char> m_scratch;
};

class CSoundPlayerFactory : public ISoundPlayerFactory {
 public:
  explicit CSoundPlayerFactory(std::shared_ptr<ISoundOutput> output) : m_output(std::move(output)) {}
  std::shared_ptr<ISoundPlayer> create() override { return std::make_shared<CSoundPlayer>(m_output); }
  const std::shared_ptr<ISoundOutput>& output() const { return m_output; }

 private:
  std::shared_ptr<ISoundOutput> m_output;
};

}  // namespace velmora
