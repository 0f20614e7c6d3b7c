// ITween: something that moves over time and is advanced once per frame with the engine
// time in milliseconds. Once update has reported the end, every further update does too.
#pragma once

#include <cstdint>

namespace velmora {

class ITween {
 public:
  virtual ~ITween() = default;
  // Advances to now (engine time in ms); true once the tween has ended.
  virtual bool update(std::uint32_t now) = 0;
  // Ends at once where it is: the property keeps its current value, no completion call.
  virtual void stop() = 0;
  // Jumps to the end value, ends, and runs the completion call.
  virtual void finish() = 0;
};

}  // namespace velmora
