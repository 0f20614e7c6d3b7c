// Whole-surface pixel helpers used by transitions and screenshots: tiling a small
// picture over a larger surface, and bilinear scaling of a 32-bit region in 16.16 fixed
// point that never shrinks by more than half in one step. Sizes are checked; nothing is
// read outside the source.
#pragma once

#include "core/TRect.h"
#include "render/ISurface.h"

namespace velmora {

// Fills target with source repeated from the top-left corner (rows and columns wrap).
// Both must have the same bytes per pixel; true on failure.
bool tileSurface(ISurface& source, ISurface& target);

// Scales the area of a 32-bit source to width x height into target,
// which becomes a format 1 surface. While the target is less than half the current
// source in a dimension, that dimension is first halved (rounded up) the same way.
// True on failure (empty area, area outside the source, 8-bit source, bad size).
bool scaleSurfaceBilinear(ISurface& source, const TRect<int>& area, ISurface& target, int width, int height);

}  // namespace velmora
