// CAnimationLayer: frame switching by the clock, and the display-object operations that
// answer for the frame shown now (its position and size are relative to the animation).
#include "display/CAnimationLayer.h"

#include "platform/Clock.h"

namespace velmora {

CAnimationLayer::CAnimationLayer(Clock clock) : m_clock(std::move(clock)) {
  if (!m_clock) m_clock = [] { return platform::milliseconds(); };
}

std::shared_ptr<IDisplayObject> CAnimationLayer::clone(bool copyState) const {
  auto copy = std::make_shared<CAnimationLayer>(m_clock);
  if (!copyState) return copy;
  copy->copyStateFrom(*this);
  copy->m_frames = m_frames;  // the frame objects themselves are shared
  copy->m_start = m_start;
  copy->m_started = m_started;
  copy->m_current = m_current;
  copy->m_loops = m_loops;
  return copy;
}

std::shared_ptr<IDisplayObject> CAnimationLayer::getCurrentFrame() const {
  auto it = m_frames.find(m_current);
  return it == m_frames.end() ? nullptr : it->second;
}

float CAnimationLayer::getRight() const {
  auto frame = getCurrentFrame();
  return frame ? frame->getRight() : getX();
}

float CAnimationLayer::getBottom() const {
  auto frame = getCurrentFrame();
  return frame ? frame->getBottom() : getY();
}

float CAnimationLayer::getWidth() const {
  auto frame = getCurrentFrame();
  return frame ? frame->getWidth() : 0;
}

float CAnimationLayer::getHeight() const {
  auto frame = getCurrentFrame();
  return frame ? frame->getHeight() : 0;
}

std::uint32_t CAnimationLayer::getDirty() const {
  // Asking whether the animation is dirty is one of the moments it catches up with the
  // clock; the frame it moves to is state the tree must see, hence the cast.
  if ((getRawDirty() & DIRTY_CONTENT) == 0) const_cast<CAnimationLayer*>(this)->advanceAnimation();
  return CDisplayObject::getDirty();
}

void CAnimationLayer::expandBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) const {
  auto frame = getCurrentFrame();
  if (!frame) return;
  CMatrix2D world = m;
  if (!localApplied) applyLocalTransform(world);
  frame->expandBounds(r, world, false);
}

void CAnimationLayer::collectBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                                           bool localApplied) const {
  auto frame = getCurrentFrame();
  if (!frame) return;
  CMatrix2D world = m;
  if (!localApplied) applyLocalTransform(world);
  frame->collectBoundsPolygon(polygons, world, false);
}

void CAnimationLayer::clearConsumedDirty() {
  CDisplayObject::clearConsumedDirty();
  for (auto& entry : m_frames)
    if (entry.second) entry.second->clearConsumedDirty();
}

void CAnimationLayer::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t) {
  advanceAnimation();
  if (auto frame = getCurrentFrame()) frame->updateTree(world, alpha);
}

void CAnimationLayer::onDraw(const CMatrix2D& world, float alpha, std::uint32_t) {
  advanceAnimation();
  if (auto frame = getCurrentFrame()) frame->drawTree(world, alpha);
}

void CAnimationLayer::setFirstFrame(const std::shared_ptr<IDisplayObject>& object) {
  m_frames.clear();
  m_frames[0] = object;
  markDirty(DIRTY_CONTENT);
  m_start = 0;
  m_started = false;
  m_current = 0;
  m_loops = -1;
}

void CAnimationLayer::addFrame(const std::shared_ptr<IDisplayObject>& object, std::uint32_t time) {
  m_frames[time] = object;
  if (time == m_current) markDirty(DIRTY_CONTENT);
}

void CAnimationLayer::advanceAnimation() {
  const std::uint32_t now = m_clock();
  if (!m_started) {
    m_start = now;
    m_started = true;
  }
  // Each pass walks one cycle from the frame shown now; passing an end mark restarts the
  // walk at time 0 with the cycle's start moved on.
  for (;;) {
    auto it = m_frames.find(m_current);
    if (it == m_frames.end()) return;
    const std::uint32_t elapsed = now - m_start;
    for (++it;; ++it) {
      if (it == m_frames.end() || it->first > elapsed) return;
      if (!it->second) break;
      m_current = it->first;
      markDirty(DIRTY_CONTENT);
    }
    if (!passEndMark(it->first, elapsed)) return;
  }
}

bool CAnimationLayer::passEndMark(std::uint32_t time, std::uint32_t elapsed) {
  if (m_loops == 0) return false;
  // An end mark is always after the entry at current, so time is at least 1. Whole
  // cycles are skipped at once: a long pause, or a clock that jumped, costs one step.
  std::uint32_t cycles = elapsed / time;
  if (m_loops > 0) {
    if (cycles > static_cast<std::uint32_t>(m_loops)) cycles = static_cast<std::uint32_t>(m_loops);
    m_loops -= static_cast<int>(cycles);
  }
  m_start += cycles * time;
  m_current = 0;
  markDirty(DIRTY_CONTENT);
  return true;
}

}  // namespace velmora
