// CTweenQueue: tweens that run strictly one after another, itself one tween. A tween in
// the queue starts at the frame its predecessor ends, in that same update, so a chain
// loses no frame. Completion calls may stop or finish the queue while it is updating.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "display/ITween.h"

namespace velmora {

class CTweenQueue : public ITween {
 public:
  CTweenQueue() = default;
  ~CTweenQueue() override;
  CTweenQueue(const CTweenQueue&) = delete;
  CTweenQueue& operator=(const CTweenQueue&) = delete;

  // Appends a tween to run after those already queued (ignored while the queue is
  // being stopped or finished).
  void append(std::unique_ptr<ITween> tween);
  std::size_t size() const { return m_tweens.size(); }
  bool empty() const { return m_tweens.empty(); }

  // Updates the first tween; each one that ends is removed and the next one is
  // updated with the same time. True once the queue is empty.
  bool update(std::uint32_t now) override;
  // Stops, or finishes, every tween in order and empties the queue.
  void stop() override;
  void finish() override;

 private:
  template <typename Action>
  void endAll(Action action);

  std::deque<std::unique_ptr<ITween>> m_tweens;
  // The front tween is inside its update: it must not be destroyed until that returns.
  bool m_updating = false;
  // stop or finish ran during an update; the update empties the queue when it returns.
  bool m_ended = false;
};

}  // namespace velmora
