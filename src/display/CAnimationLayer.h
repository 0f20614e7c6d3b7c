// CAnimationLayer: a display object that shows one of several frames by wall-clock
// time. Frames are keyed by their start time in ms within a cycle; an entry without an
// object is an end mark that closes the cycle. The animation catches up with the clock
// whenever the tree asks whether it is dirty, updates it or draws it, so it needs no
// per-frame call. It starts counting at that first question, not at its creation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "display/IAnimationFrames.h"
#include "display/CDisplayObject.h"

namespace velmora {

class CAnimationLayer : public CDisplayObject, public IAnimationFrames {
 public:
  using Clock = std::function<std::uint32_t()>;
  using FrameMap = IAnimationFrames::FrameMap;

  // Without a clock the system's millisecond clock is used.
  explicit CAnimationLayer(Clock clock = {});

  std::shared_ptr<IDisplayObject> clone(bool copyState) const override;
  float getRight() const override;
  float getBottom() const override;
  float getWidth() const override;
  float getHeight() const override;
  std::uint32_t getDirty() const override;
  void expandBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) const override;
  void collectBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                            bool localApplied) const override;
  void clearConsumedDirty() override;
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

  // Clears the frames and restarts with object at time 0, repeating endlessly.
  virtual void setFirstFrame(const std::shared_ptr<IDisplayObject>& object);
  // Puts object at time (replacing an entry there); an empty object is an end mark.
  virtual void addFrame(const std::shared_ptr<IDisplayObject>& object, std::uint32_t time);
  // Cycles still to repeat at an end mark; negative repeats endlessly, 0 stops there.
  virtual void setLoopCount(int loops) { m_loops = loops; }
  const FrameMap& getFrames() const override { return m_frames; }
  // Moves the shown frame forward to the clock.
  virtual void advanceAnimation();

  int getLoopCount() const { return m_loops; }
  std::uint32_t getCurrentTime() const { return m_current; }
  // The frame shown now; empty at an end mark or without frames.
  std::shared_ptr<IDisplayObject> getCurrentFrame() const;

 private:
  // Handles the end mark at time after the cycle ran for elapsed ms; false to stop.
  bool passEndMark(std::uint32_t time, std::uint32_t elapsed);

  Clock m_clock;
  FrameMap m_frames;
  std::uint32_t m_start = 0;
  // A clock may read 0 (a fresh tick count or a test clock), so "started" is its own flag.
  bool m_started = false;
  std::uint32_t m_current = 0;
  int m_loops = -1;
};

}  // namespace velmora
