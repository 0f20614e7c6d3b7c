// TDrawItem: one image as a renderer draws it, in plain values (no scene object): the
// surface, an optional mask and mask transition, the world matrix from source pixels to
// target pixels, the alpha, the blend mode, colour effects and the shown part.
// IDrawCache is what a renderer keeps for one item between frames (a software render
// cache, a texture); the item's owner holds it and says when its inputs change.
#pragma once

#include <cstdint>
#include <memory>

#include "core/CMatrix2D.h"
#include "core/TRect.h"
#include "render/ISurface.h"

namespace velmora {

// Blend modes of a drawn item.
enum : int { DRAW_MODE_NORMAL = 0, DRAW_MODE_ADD = 1, DRAW_MODE_MULTIPLY = 2, DRAW_MODE_SCREEN = 4 };

struct TDrawItem {
  std::shared_ptr<ISurface> surface;
  // 8-bit, the surface's size; its values scale the alpha. Empty: none.
  std::shared_ptr<ISurface> mask;
  // Mask transition: mask values up to step - vague show, from step + vague hide, a
  // ramp between. vague < 0 uses the mask as it is.
  int maskVague = -1;
  int maskStep = 0;
  CMatrix2D world;
  float alpha = 1.0f;  // 0.0-1.0, the parents' alphas included
  int mode = DRAW_MODE_NORMAL;
  bool negative = false;
  bool grayscale = false;
  std::uint32_t colorMultiply = 0;  // 0xRRGGBB; 0: none
  // The part of surface shown (left, top, width, height); a zero size shows all of it.
  TRect<float> clip;
  // The pixels, mask, clip, scale, rotation or effects changed since the last draw.
  bool contentChanged = true;
  // Bilinear filtering; false takes the nearest pixel.
  bool filter = true;

  bool hasColorEffect() const { return negative || grayscale || colorMultiply != 0; }
  bool clipped() const { return clip.width != 0 && clip.height != 0; }
};

class IDrawCache {
 public:
  virtual ~IDrawCache() = default;
  // The item's world matrix was recomputed: its place is worked out again.
  virtual void placementChanged() = 0;
  // The item shows another surface: nothing drawn from the old one is reused.
  virtual void surfaceChanged() = 0;
  // The item's mask was replaced or removed.
  virtual void maskChanged() = 0;
};

}  // namespace velmora
