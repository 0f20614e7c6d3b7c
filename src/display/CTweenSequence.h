// CTweenSequence: the tween queue a "tweenset" block opens and its closing block
// registers as one tween. While it is open, tag tweens join it instead of starting, and
// it remembers which layers they move so that each can keep the queue's id.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/CTweenQueue.h"
#include "display/CTweenRegistry.h"
#include "display/ITween.h"

namespace velmora {

class CTweenSequence {
 public:
  bool isOpen() const { return static_cast<bool>(m_queue); }
  // Opens an empty queue; true (and nothing changes) when one is open already.
  bool open();
  // Discards an open queue without running it (the script was reset or reloaded).
  void discard();

  // Starts a tween that moves the layer nodeId: inside an open queue it is appended to
  // the queue and -1 is returned; otherwise it is registered and its id returned. The
  // caller applies the start value first when the tween starts at once.
  int start(std::unique_ptr<ITween> tween, const std::string& nodeId, CTweenRegistry& registry);

  // Registers the open queue as one tween and closes it. Returns its id, or -1 when
  // no queue is open; nodeIds receives the layers moved inside it, each once, in order.
  int close(CTweenRegistry& registry, std::vector<std::string>& nodeIds);

 private:
  std::unique_ptr<CTweenQueue> m_queue;
  std::vector<std::string> m_nodeIds;
};

}  // namespace velmora
