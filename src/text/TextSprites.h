// The character sprites of message text in the engine: an image layer showing the
// glyph cell's rectangle of its atlas page, in the text's blend mode.
#pragma once

#include <memory>

#include "render/IGraphicsRenderer.h"
#include "text/CTextLayer.h"

namespace velmora {

CTextLayer::SpriteFactory makeImageSpriteFactory(std::shared_ptr<IGraphicsRenderer> renderer);

}  // namespace velmora
