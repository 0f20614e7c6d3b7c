// IAnimationFrames: what the pixel operations need of an animation layer, its frames
// by start time. An entry whose object is empty is an end mark, not a frame; the frame
// objects are shared by every copy of the animation.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "display/IDisplayObject.h"

namespace velmora {

class IAnimationFrames {
 public:
  using FrameMap = std::map<std::uint32_t, std::shared_ptr<IDisplayObject>>;

  virtual ~IAnimationFrames() = default;
  virtual const FrameMap& getFrames() const = 0;
};

}  // namespace velmora
