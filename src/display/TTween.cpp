// The run logic of TTween. Times are compared through their signed difference, so a
// tween keeps working when the engine's millisecond clock wraps around.
#include "display/TTween.h"

#include <cmath>
#include <limits>
#include <utility>

#include "display/Easing.h"

namespace velmora {

namespace {

// True when now is at or after mark.
bool reached(std::uint32_t now, std::uint32_t mark) {
  return static_cast<std::int32_t>(now - mark) >= 0;
}

std::int64_t elapsed(std::uint32_t now, std::uint32_t mark) {
  return static_cast<std::int32_t>(now - mark);
}

// Times are compared through 32-bit differences, so a delay plus a run must stay below
// 2^31 ms; each is held to 2^30 ms (twelve days), far beyond any scene.
constexpr int kMaxSpan = 1 << 30;

int span(int value) {
  return value < 0 ? 0 : value > kMaxSpan ? kMaxSpan : value;
}

// Truncates toward zero for int; values past the type's range are held at its ends,
// since casting them is undefined. Not-a-number is not applied at all.
template <typename T>
bool convert(double value, T& out) {
  if (std::isnan(value)) return true;
  constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
  constexpr double kLowest = static_cast<double>(std::numeric_limits<T>::lowest());
  out = value >= kMax      ? std::numeric_limits<T>::max()
        : value <= kLowest ? std::numeric_limits<T>::lowest()
                           : static_cast<T>(value);
  return false;
}

}  // namespace

template <typename T>
TTween<T>::TTween(Setter setter, double from, double to, int duration)
    : m_from(from), m_to(to), m_duration(span(duration)), m_setter(std::move(setter)) {}

template <typename T>
TTween<T>& TTween<T>::setEasing(int easing, double param1, double param2) {
  m_easing = easing;
  m_param1 = param1;
  m_param2 = param2;
  return *this;
}

template <typename T>
TTween<T>& TTween<T>::setDelay(int delay) {
  m_delay = span(delay);
  return *this;
}

template <typename T>
TTween<T>& TTween<T>::setLoopCount(int loopCount) {
  m_loopCount = loopCount < -1 ? -1 : loopCount;
  return *this;
}

template <typename T>
TTween<T>& TTween<T>::setYoyoCount(int yoyoCount) {
  m_yoyoCount = yoyoCount < -1 ? -1 : yoyoCount;
  return *this;
}

template <typename T>
TTween<T>& TTween<T>::setLoopDelay(int loopDelay) {
  m_loopDelay = span(loopDelay);
  return *this;
}

template <typename T>
TTween<T>& TTween<T>::setOnComplete(Callback onComplete) {
  m_onComplete = std::move(onComplete);
  return *this;
}

// The end is tested before the delay so that a run of no length ends at its first
// update instead of showing its start value for a frame.
template <typename T>
bool TTween<T>::update(std::uint32_t now) {
  if (m_done) return true;
  if (!m_started) {
    m_started = true;
    m_startTime = now + static_cast<std::uint32_t>(m_delay);
    m_endTime = m_startTime + static_cast<std::uint32_t>(m_duration);
  }
  if (reached(now, m_endTime)) {
    if (m_loopCount == 0 && m_yoyoCount == 0) {
      apply(m_to);
      complete();
      return true;
    }
    startNextRun(now);
  }
  if (reached(m_startTime, now)) {
    apply(m_from);
    return false;
  }
  const double t = static_cast<double>(elapsed(now, m_startTime));
  apply(ease(m_easing, t, m_from, m_to - m_from, m_duration, m_param1, m_param2));
  return false;
}

// A late frame carries its lateness into the next run, unless it is late by a whole
// run or more, in which case the next run starts afresh.
template <typename T>
void TTween<T>::startNextRun(std::uint32_t now) {
  const std::int64_t late = elapsed(now, m_endTime);
  const std::uint32_t overshoot = late < m_duration ? static_cast<std::uint32_t>(late) : 0;
  m_startTime = now + static_cast<std::uint32_t>(m_loopDelay) - overshoot;
  m_endTime = m_startTime + static_cast<std::uint32_t>(m_duration);
  if (m_loopCount != 0) {
    if (m_loopCount != -1) --m_loopCount;
    return;
  }
  if (m_yoyoCount != -1) --m_yoyoCount;
  std::swap(m_from, m_to);
  m_reversed = !m_reversed;
}

template <typename T>
void TTween<T>::stop() {
  m_done = true;
  m_onComplete = nullptr;
}

// An odd number of back-and-forth runs still to come ends where this run started.
template <typename T>
void TTween<T>::finish() {
  if (m_done) return;
  apply(m_yoyoCount > 0 && m_yoyoCount % 2 == 1 ? m_from : m_to);
  complete();
}

// The call is moved out first: it may drop the last owner of this tween.
template <typename T>
void TTween<T>::complete() {
  m_done = true;
  Callback onComplete = std::move(m_onComplete);
  m_onComplete = nullptr;
  if (onComplete) onComplete();
}

template <typename T>
void TTween<T>::apply(double value) {
  T converted{};
  if (m_setter && !convert(value, converted)) m_setter(converted);
}

template class TTween<float>;
template class TTween<int>;

}  // namespace velmora
