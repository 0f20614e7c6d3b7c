// Frame pacing with carried remainders.
#include "shell/CFps.h"

#include <cmath>

#include "platform/Clock.h"

namespace velmora {

CFps::CFps(int fps) : CFps(fps, systemClock()) {}

CFps::CFps(int fps, Clock clock) : m_clock(std::move(clock)) {
  // A zero rate falls back to 60 frames a second, an interval of about 16.67 ms.
  m_fps = fps != 0 ? fps : 60;
  m_interval = 1000.0f / static_cast<float>(m_fps);
}

CFps::Clock CFps::systemClock() { return Clock{platform::milliseconds, platform::sleepMilliseconds}; }

void CFps::setFps(int fps) {
  // Zero keeps the current rate. Clearing the reference makes the next pace() start afresh.
  // noPacing is cleared too, so a caller that needs it must set it again.
  if (fps != 0) m_fps = fps;
  m_interval = 1000.0f / static_cast<float>(m_fps);
  m_referenceTime = 0;
  m_carry = 0.0f;
  m_skipDraw = false;
  m_noPacing = false;
}

void CFps::reset(std::uint32_t now) {
  m_interval = 1000.0f / static_cast<float>(m_fps);
  m_carry = 0.0f;
  m_skipDraw = false;
  m_noPacing = false;
  m_referenceTime = now;
}

void CFps::pace() {
  const std::uint32_t now = m_clock.now();
  m_frameTime = now;
  if (m_noPacing) {
    m_referenceTime = 0;
    m_skipDraw = false;
    return;
  }
  if (m_referenceTime == 0) {
    m_referenceTime = now;
    m_skipDraw = false;
    return;
  }
  const std::uint32_t elapsed = now - m_referenceTime;
  if (elapsed >= 1000) {
    reset(now);
    return;
  }
  // Example at 60 fps with no carry: 20 ms elapsed leaves -3.33 ms, so the frame is late and the
  // next one gets 33.33 ms from the same reference.
  const float budget = m_interval + m_carry;
  float remaining = budget - static_cast<float>(elapsed);
  if (remaining < 0.0f) {
    // Late: keep the reference so the next frame gets one more interval from it.
    m_carry = budget;
    m_skipDraw = true;
    return;
  }
  // Less than a millisecond left is carried into the next budget instead of slept.
  if (remaining < 1.0f) {
    m_referenceTime = now;
    m_carry = remaining;
    m_skipDraw = false;
    return;
  }
  // Sleeps the whole milliseconds, then subtracts the time actually measured. With 10.6 ms left
  // and 11 ms passed, -0.4 ms is carried and shortens the next frame.
  m_clock.sleep(static_cast<std::uint32_t>(std::floor(remaining)));
  const std::uint32_t after = m_clock.now();
  remaining -= static_cast<float>(after - now);
  m_referenceTime = m_frameTime = after;
  m_carry = remaining;
  m_skipDraw = false;
}

}  // namespace velmora
