// TTween: one numeric property moved from a start to an end value along an easing curve,
// with a delay, further runs (loops) or back-and-forth runs (yoyo), a pause between runs
// and a completion call. Used with float and with int (values truncated toward zero).
// The completion call runs at most once; after the end the setter is never called again.
#pragma once

#include <cstdint>
#include <functional>

#include "display/ITween.h"

namespace velmora {

template <typename T>
class TTween : public ITween {
 public:
  using Setter = std::function<void(T)>;
  using Callback = std::function<void()>;

  // Negative durations count as 0: such a tween jumps to its end value at its first
  // update. Durations and delays are held to 2^30 ms.
  TTween(Setter setter, double from, double to, int duration);

  // The curve (EasingType); param1 is the back overshoot or elastic amplitude, param2
  // the elastic period (0: the curve's default).
  TTween& setEasing(int easing, double param1 = 0, double param2 = 0);
  // Time in ms before the first run starts (negative counts as 0).
  TTween& setDelay(int delay);
  // Further runs from the start (-1 endless), taken before any back-and-forth runs.
  TTween& setLoopCount(int loopCount);
  // Further runs back and forth (-1 endless).
  TTween& setYoyoCount(int yoyoCount);
  // Pause in ms before each further run (negative counts as 0).
  TTween& setLoopDelay(int loopDelay);
  TTween& setOnComplete(Callback onComplete);

  bool update(std::uint32_t now) override;
  void stop() override;
  void finish() override;

  // Applies the start value now (a tween shown before its first update).
  void applyFrom() { apply(m_from); }

  int getEasing() const { return m_easing; }
  double getFrom() const { return m_from; }
  double getTo() const { return m_to; }
  int getDuration() const { return m_duration; }
  int getDelay() const { return m_delay; }
  int getLoopCount() const { return m_loopCount; }
  int getYoyoCount() const { return m_yoyoCount; }
  int getLoopDelay() const { return m_loopDelay; }
  bool isReversed() const { return m_reversed; }
  bool isDone() const { return m_done; }
  std::uint32_t getStartTime() const { return m_startTime; }
  std::uint32_t getEndTime() const { return m_endTime; }

 private:
  void apply(double value);
  void startNextRun(std::uint32_t now);
  void complete();

  int m_easing = 0;
  double m_param1 = 0;
  double m_param2 = 0;
  double m_from;
  double m_to;
  int m_duration;
  int m_delay = 0;
  std::uint32_t m_startTime = 0;
  std::uint32_t m_endTime = 0;
  int m_loopCount = 0;
  int m_yoyoCount = 0;
  int m_loopDelay = 0;
  bool m_reversed = false;
  Setter m_setter;
  Callback m_onComplete;
  bool m_done = false;
  // Whether the first update has fixed the start time; the start time itself may be 0.
  bool m_started = false;
};

extern template class TTween<float>;
extern template class TTween<int>;

}  // namespace velmora
