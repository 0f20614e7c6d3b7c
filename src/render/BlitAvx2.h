// The AVX2 compositing path for opaque targets, used by Blit.cpp when the processor
// has AVX2.
#pragma once

#include "render/Blit.h"

namespace velmora::blit::detail {

// Composes the leading multiple-of-eight pixels of every row and returns how many
// pixels of each row it did (0 when it did nothing).
int composeOpaqueAvx2(const TBlitRows& rows, int layerMode, bool sourceAlpha, int alpha);

}  // namespace velmora::blit::detail
