// ISoundOutput: the sound device as the players see it. A voice plays the PCM buffers
// queued on it in order at one format, and hands each buffer back once it has been
// heard; a voice whose queue runs dry stops by itself. The back ends (OpenAL Soft, and a
// silent one whose play position follows the frame clock) only fill these operations:
// the ring-buffer logic lives in CSoundPlayer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class ISoundVoice {
 public:
  virtual ~ISoundVoice() = default;
  // Queues a copy of the bytes; true on failure. At most two buffers are ever queued.
  virtual bool queue(const void* pcm, int bytes) = 0;
  // Buffers played to the end since the last call, taken off the queue.
  virtual int takeProcessed() = 0;
  // Starts (or resumes after running dry); loop repeats the one queued buffer.
  virtual bool start(bool loop) = 0;
  // Stops and drops every queued buffer.
  virtual void stop() = 0;
  virtual bool isPlaying() = 0;
  // Linear gain 0..1, and the levels of the left and right side 0..1.
  virtual bool setGain(double gain) = 0;
  virtual bool setBalance(double left, double right) = 0;
};

class ISoundOutput {
 public:
  virtual ~ISoundOutput() = default;
  // A voice for PCM of the given format (8 or 16 bits, 1 or 2 channels); null on failure.
  virtual std::unique_ptr<ISoundVoice> createVoice(int sampleRate, int bits, int channels,
                                                   std::string& error) = 0;
  // The millisecond clock of the start times.
  virtual std::uint32_t now() const = 0;
  // A short name for the log ("openal", "null").
  virtual const char* name() const = 0;
};

}  // namespace velmora
