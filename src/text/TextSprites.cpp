// Image-layer sprites for glyph cells.
#include "text/TextSprites.h"

#include "display/CLayer.h"

namespace velmora {

CTextLayer::SpriteFactory makeImageSpriteFactory(std::shared_ptr<IGraphicsRenderer> renderer) {
  // The lambda holds its own copy of the renderer pointer for as long as the factory exists. Each
  // call makes a new layer that shows the cell's atlas surface, clipped to the cell's rectangle.
  return [renderer](const TGlyphCell& cell, int layerMode) -> std::shared_ptr<CDisplayObject> {
    auto sprite = std::make_shared<CLayer>(renderer);
    sprite->setSurface(cell.surface);
    sprite->setClip(cell.rect);
    sprite->setLayerMode(layerMode);
    return sprite;
  };
}

}  // namespace velmora
