// ISoundPlayer: one output channel playing one ISound, and the factory the managers
// make players with. Volumes run 0-1000 (1000 full), pans -1000 (left) to 1000 (right).
#pragma once

#include <functional>
#include <memory>

namespace velmora {

class ISound;

class ISoundPlayer {
 public:
  using FinishHandler = std::function<void()>;
  enum State { STOPPED = 0, PLAYING_ONCE = 1, LOOPING = 2 };

  virtual ~ISoundPlayer() = default;
  // buffer: milliseconds of each ring-buffer half (0 the default two seconds, -1 the
  // whole sound in one buffer). True on failure.
  virtual bool open(std::shared_ptr<ISound> sound, int buffer) = 0;
  virtual void close() = 0;
  // Refills the ring buffer; called once a frame.
  virtual void update() = 0;
  virtual bool play(bool loop) = 0;
  virtual void stop() = 0;
  virtual int getState() const = 0;
  virtual int getStartTime() const = 0;
  virtual int getVolume() const = 0;
  virtual int getPan() const = 0;
  virtual FinishHandler getFinishHandler() const = 0;
  virtual void setVolume(int volume) = 0;
  virtual void setPan(int pan) = 0;
  virtual void setFinishHandler(FinishHandler handler) = 0;
  virtual void clearFinishHandler() = 0;
};

class ISoundPlayerFactory {
 public:
  virtual ~ISoundPlayerFactory() = default;
  virtual std::shared_ptr<ISoundPlayer> create() = 0;
};

}  // namespace velmora
