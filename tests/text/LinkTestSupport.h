// A linkable text layer over the fake glyph source with a real renderer for the
// highlight layers, its own tween registry, and one-frame pointer passes.
#pragma once

#include <memory>
#include <string>

#include "FakeGlyphSource.h"
#include "display/CTweenRegistry.h"
#include "display/LayerEvents.h"
#include "render/CGdiRenderer.h"
#include "text/CLinkableTextLayer.h"

namespace velmora::testing {

struct LinkLayerFixture {
  LinkLayerFixture()
      : renderer(CGdiRenderer::create()),
        layer(std::make_shared<CLinkableTextLayer>(
            std::make_shared<FakeGlyphSource>(),
            [](const TGlyphCell&, int) { return std::make_shared<CDisplayObject>(); }, renderer, tweens)) {
    layer->property().size = 16;
    layer->property().rubysize = 0;
    layer->property().width = 300;
    layer->property().height = 200;
  }
  ~LinkLayerFixture() { layer.reset(); }

  // One frame with the pointer at (x, y): tweens advance 16 ms, then the logic pass.
  void frame(float x, float y, bool click = false) {
    now += 16;
    tweens.update(now);
    TLayerPointer pointer;
    pointer.position = TPoint<float>(x, y);
    pointer.leftDecide = click;
    const LayerEventSink sink = [](int, const LayerHandler&) {};
    CLayerEventScope scope(pointer, sink, ++pass);
    layer->updateTree(CMatrix2D(), 1.0f);
  }

  CLinkableOneChar& character(std::size_t link, std::size_t index) {
    return *layer->links()[link]->characters()[index];
  }

  CTweenRegistry tweens;
  std::shared_ptr<CGdiRenderer> renderer;
  std::shared_ptr<CLinkableTextLayer> layer;
  std::uint32_t now = 1000;
  std::uint64_t pass = 0;
};

}  // namespace velmora::testing
