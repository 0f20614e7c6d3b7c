// CFps: the frame pacer. Frames are paced by sleeping, never by spinning; a late frame
// is updated but not drawn and its lateness is carried into the next frame's budget,
// and after a stall of a second or more the pacer starts afresh instead of racing.
#pragma once

#include <cstdint>
#include <functional>

namespace velmora {

class CFps {
 public:
  // The millisecond clock and the sleep call; tests and the headless runner inject their own.
  struct Clock {
    std::function<std::uint32_t()> now;
    std::function<void(std::uint32_t milliseconds)> sleep;
  };

  explicit CFps(int fps = 60);
  CFps(int fps, Clock clock);
  virtual ~CFps() = default;

  // Waits for the next frame and records its start in frameTime().
  void pace();
  void setFps(int fps);

  std::uint32_t frameTime() const { return m_frameTime; }
  bool skipDraw() const { return m_skipDraw; }
  bool noPacing() const { return m_noPacing; }
  void setNoPacing(bool noPacing) { m_noPacing = noPacing; }
  int fps() const { return m_fps; }
  float carry() const { return m_carry; }

  static Clock systemClock();

 private:
  void reset(std::uint32_t now);

  int m_fps = 60;
  float m_interval = 1000.0f / 60.0f;
  std::uint32_t m_frameTime = 0;
  std::uint32_t m_referenceTime = 0;
  float m_carry = 0.0f;
  bool m_skipDraw = false;
  bool m_noPacing = false;
  Clock m_clock;
};

}  // namespace velmora
