// The pointer as the layers' logic pass sees it, and the sink through which image layers
// report their events. The stage opens one CLayerEventScope per logic pass; outside a
// pass no scope is current and layers report nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "core/CMatrix2D.h"
#include "core/TPoint.h"
#include "display/ILayer.h"

namespace velmora {

// One frame's answers of the input questions the layer events need.
struct TLayerPointer {
  TPoint<float> position{-1, -1};  // game coordinates
  bool leftDecide = false;         // a click of the left button was decided this frame
  bool leftDown = false;           // the left button is held
  bool leftDownEdge = false;       // the left button went down this frame
};

// Receives (event kind, the handler installed for it) when a layer event happens.
using LayerEventSink = std::function<void(int kind, const LayerHandler& handler)>;

class CLayerEventScope {
 public:
  // pass counts the logic passes; a layer that missed the previous pass was hidden.
  // screen maps game coordinates to the space the pass's world matrices map into (window
  // pixels when the window is not at the game's size).
  CLayerEventScope(const TLayerPointer& pointer, const LayerEventSink& sink, std::uint64_t pass,
                   const CMatrix2D& screen = CMatrix2D());
  ~CLayerEventScope();
  CLayerEventScope(const CLayerEventScope&) = delete;
  CLayerEventScope& operator=(const CLayerEventScope&) = delete;

  static const CLayerEventScope* current();

  const TLayerPointer& pointer() const { return m_pointer; }
  // The pointer in screen space, shifted so that adding 0.5 gives its pixel centre there
  // (equal to the game position when the screen is not scaled).
  const TPoint<float>& screenPointer() const { return m_screenPointer; }
  std::uint64_t pass() const { return m_pass; }
  void fire(int kind, const LayerHandler& handler) const {
    if (m_sink) m_sink(kind, handler);
  }

 private:
  const TLayerPointer& m_pointer;
  const LayerEventSink& m_sink;
  std::uint64_t m_pass;
  TPoint<float> m_screenPointer;
  const CLayerEventScope* m_previous;
};

}  // namespace velmora
