// CClippedSurface: a glyph cell, the rectangle of a shared surface (an atlas page) that
// holds it. right = left + width - 1 and bottom = top + height - 1; a cell without a
// surface is empty.
#pragma once

#include <memory>

#include "core/TRect.h"
#include "render/ISurface.h"

namespace velmora {

struct CClippedSurface {
  std::shared_ptr<ISurface> surface;
  TRect<float> rect;

  bool empty() const { return !surface; }
  int width() const { return int(rect.width); }
  int height() const { return int(rect.height); }
};

}  // namespace velmora
