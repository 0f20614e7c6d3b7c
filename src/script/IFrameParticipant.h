// IFrameParticipant: a subsystem that joins every frame of the engine. The engine calls
// the registered participants in their registration order: update once per frame before
// the script runs, keepAlive in the frames the window loop runs while the player moves
// or resizes the window (the script does not run then), and reset when the game restarts.
#pragma once

#include <cstdint>

namespace velmora {

class IFrameParticipant {
 public:
  virtual ~IFrameParticipant() = default;
  virtual void update(std::uint32_t now) = 0;
  virtual void keepAlive(std::uint32_t) {}
  virtual void reset() {}
};

}  // namespace velmora
