// Memory surface: allocation limits, row access and fills.
#include "render/CSurface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace velmora {

bool CSurface::createPixels(int width, int height, int format, int flag) {
  if (format < FORMAT_GREY || format > FORMAT_ARGB || width < 0 || height < 0) return true;
  const std::size_t bytesPerPixel = format == FORMAT_GREY ? 1 : 4;
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * bytesPerPixel;
  if (bytes > kMaxByteSize) return true;
  // A fresh block instead of clearing the old one: its zero pages cost nothing until the
  // pixels are drawn, and a frame-sized buffer is not written twice.
  std::vector<std::uint8_t, platform::ZeroedAllocator<std::uint8_t>> pixels;
  try {
    pixels.resize(bytes);
  } catch (const std::bad_alloc&) {
    // A picture too large for the memory left fails like any other bad picture; the
    // surface keeps what it held.
    return true;
  }
  m_pixels.swap(pixels);
  m_width = width;
  m_height = height;
  m_format = format;
  m_flag = flag;
  return false;
}

std::uint8_t* CSurface::getRow(int y) {
  if (m_pixels.empty() || y < 0 || y >= m_height) return nullptr;
  return m_pixels.data() + std::size_t(y) * std::size_t(getPitch());
}

std::uint32_t CSurface::getPixel(const TPoint<int>& point) {
  if (point.x < 0 || point.x >= m_width) return 0;
  const std::uint8_t* row = getRow(point.y);
  if (row == nullptr) return 0;
  if (m_format == FORMAT_GREY) return row[point.x];
  std::uint32_t value;
  std::memcpy(&value, row + std::size_t(point.x) * 4, 4);
  return value;
}

void CSurface::fill(std::uint32_t value) {
  if (m_format == FORMAT_GREY) {
    std::memset(m_pixels.data(), static_cast<int>(value & 0xFF), m_pixels.size());
    return;
  }
  for (std::size_t i = 0; i + 4 <= m_pixels.size(); i += 4) std::memcpy(&m_pixels[i], &value, 4);
}

void CSurface::clear() {
  std::fill(m_pixels.begin(), m_pixels.end(), std::uint8_t(0));
}

}  // namespace velmora
