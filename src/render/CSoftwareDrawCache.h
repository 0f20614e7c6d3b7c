// CSoftwareDrawCache: what the software renderer keeps for one drawn item: the render
// cache (the item resampled through its world matrix, masked and colour-affected, in
// 16.16 fixed point with 8-bit bilinear weights, see Resample.h), the 8-bit alpha map of
// a mask transition, and the item's place on the target. A pure move reuses the cache;
// an unscaled, unrotated item without clip, mask or colour effect is composed straight
// from its surface (the surface is then the cache).
#pragma once

#include <cstdint>
#include <memory>

#include "core/TRect.h"
#include "render/TDrawItem.h"

namespace velmora {

class CSoftwareDrawCache : public IDrawCache {
 public:
  void placementChanged() override { m_rebuild = true; }
  void surfaceChanged() override {
    m_renderCache.reset();
    m_maskAlphaMap.reset();
  }
  void maskChanged() override { m_maskAlphaMap.reset(); }

  // Rebuilds the 8-bit alpha map of the item's mask transition when it changed.
  void updateMaskAlphaMap(const TDrawItem& item);
  // Resamples the item into the render cache when needed; target is where it will be
  // composed (the part outside it is not resampled).
  void prepare(const TDrawItem& item, const ISurface* target);
  // Composes the cache onto target. With pendingClear the item replaces the target's
  // content (clearing what it does not cover) and pendingClear is reset.
  void compose(const TDrawItem& item, ISurface& target, int& pendingClear);

  const std::shared_ptr<ISurface>& getRenderCache() const { return m_renderCache; }
  const TRect<int>& getDestination() const { return m_destination; }

 private:
  void resample(const TDrawItem& item);

  std::shared_ptr<ISurface> m_renderCache;
  std::shared_ptr<ISurface> m_maskAlphaMap;
  int m_maskMapVague = -1, m_maskMapStep = 0;  // the transition the alpha map was built for
  TRect<int> m_destination;
  bool m_rebuild = true;
  bool m_cutAtEdge = false;
};

}  // namespace velmora
