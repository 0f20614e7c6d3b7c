// The current layer-event scope. Logic passes run on one thread at a time (the window
// thread, or the keep-alive thread while the window thread is held in a modal loop).
#include "display/LayerEvents.h"

namespace velmora {

namespace {
const CLayerEventScope* g_current = nullptr;
}  // namespace

CLayerEventScope::CLayerEventScope(const TLayerPointer& pointer, const LayerEventSink& sink,
                                   std::uint64_t pass, const CMatrix2D& screen)
    : m_pointer(pointer), m_sink(sink), m_pass(pass), m_previous(g_current) {
  const TPoint<float> centre = screen.apply(pointer.position.x + 0.5f, pointer.position.y + 0.5f);
  m_screenPointer = TPoint<float>(centre.x - 0.5f, centre.y - 0.5f);
  g_current = this;
}

CLayerEventScope::~CLayerEventScope() {
  g_current = m_previous;
}

const CLayerEventScope* CLayerEventScope::current() {
  return g_current;
}

}  // namespace velmora
