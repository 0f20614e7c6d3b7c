// CSurface: the memory surface. Rows are contiguous without padding, so the
// allocated size equals the logical size and extendEdges has nothing to do. New pixels
// are zero without being written (see platform/PixelMemory.h).
#pragma once

#include <vector>

#include "platform/PixelMemory.h"
#include "render/ISurface.h"

namespace velmora {

class CSurface : public ISurface {
 public:
  // Refuses sizes whose buffer would exceed this many bytes (hostile image headers).
  static constexpr std::size_t kMaxByteSize = std::size_t(1) << 30;

  bool createPixels(int width, int height, int format, int flag) override;
  int getWidth() const override { return m_width; }
  int getHeight() const override { return m_height; }
  int getFormat() const override { return m_format; }
  int getFlag() const override { return m_flag; }
  int getTextureWidth() const override { return m_width; }
  int getTextureHeight() const override { return m_height; }
  int getBytesPerPixel() const override { return m_format == FORMAT_GREY ? 1 : 4; }
  int getPitch() const override { return m_width * getBytesPerPixel(); }
  std::size_t getByteSize() const override { return m_pixels.size(); }
  void lock() override {}
  void unlock() override {}
  std::uint8_t* getRow(int y) override;
  std::uint32_t getPixel(const TPoint<int>& point) override;
  void fill(std::uint32_t value) override;
  void clear() override;
  void extendEdges() override {}

  std::uint8_t* data() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  const std::uint8_t* data() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }

 private:
  std::vector<std::uint8_t, platform::ZeroedAllocator<std::uint8_t>> m_pixels;
  int m_width = 0;
  int m_height = 0;
  int m_format = FORMAT_ARGB;
  int m_flag = 0;
};

}  // namespace velmora
