// CAtlasPage: a 32-bit memory surface for atlas pages whose pixels lie in a slab of
// huge-page memory shared with the next pages of the same size. Cells are drawn a few
// rows at a time all over a page, so on 4 KB pages nearly every cell costs TLB misses;
// two 512 x 512 pages share one 2 MB huge page instead. A slab is released with its
// last page. Only the atlas makes these; createPixels gives a page memory of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/ISurface.h"

namespace velmora {

class CAtlasPage : public ISurface {
 public:
  // A zeroed page of width x height from the current slab (a new slab when it is
  // full); nullptr when no memory is left.
  static std::shared_ptr<CAtlasPage> create(int width, int height);

  bool createPixels(int width, int height, int format, int flag) override;
  int getWidth() const override { return m_width; }
  int getHeight() const override { return m_height; }
  int getFormat() const override { return FORMAT_ARGB; }
  int getFlag() const override { return 0; }
  int getTextureWidth() const override { return m_width; }
  int getTextureHeight() const override { return m_height; }
  int getBytesPerPixel() const override { return 4; }
  int getPitch() const override { return m_width * 4; }
  std::size_t getByteSize() const override { return std::size_t(m_width) * m_height * 4; }
  void lock() override {}
  void unlock() override {}
  std::uint8_t* getRow(int y) override;
  std::uint32_t getPixel(const TPoint<int>& point) override;
  void fill(std::uint32_t value) override;
  void clear() override { fill(0); }
  void extendEdges() override {}

 private:
  class Slab;
  std::shared_ptr<Slab> m_slab;           // keeps the pixels alive
  std::vector<std::uint8_t> m_ownPixels;  // after createPixels
  std::uint8_t* m_pixels = nullptr;
  int m_width = 0, m_height = 0;
};

}  // namespace velmora
