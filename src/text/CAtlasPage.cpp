// Atlas pages cut from huge-page slabs.
#include "text/CAtlasPage.h"

#include <algorithm>
#include <cstring>

#include "platform/PixelMemory.h"

namespace velmora {

class CAtlasPage::Slab {
 public:
  static constexpr std::size_t kBytes = platform::kHugePageSize;

  // A huge-page-aligned mapping offered as one huge page, faulted in when first written.
  Slab() : m_memory(static_cast<std::uint8_t*>(platform::mapZeroed(kBytes))) {}
  ~Slab() { platform::unmapZeroed(m_memory, kBytes); }
  Slab(const Slab&) = delete;
  Slab& operator=(const Slab&) = delete;

  // The next bytes of the slab; nullptr when they do not fit.
  std::uint8_t* take(std::size_t bytes) {
    // A bump allocator: bytes are never handed back, so each page gets slab memory that no other
    // page has written. A failed mapping leaves m_memory null, and every take then fails.
    if (m_memory == nullptr || bytes > kBytes - m_used) return nullptr;
    std::uint8_t* block = m_memory + m_used;
    m_used += bytes;
    return block;
  }

 private:
  std::uint8_t* m_memory;
  std::size_t m_used = 0;
};

std::shared_ptr<CAtlasPage> CAtlasPage::create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // A 512 x 512 page needs 1048576 bytes. A page larger than a whole slab gets its own pixels
  // instead.
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  auto page = std::make_shared<CAtlasPage>();
  page->m_width = width;
  page->m_height = height;
  if (bytes > Slab::kBytes) {
    if (page->createPixels(width, height, FORMAT_ARGB, 0)) return nullptr;
    return page;
  }
  // The slab being filled; pages of one slab are handed out in order.
  static std::weak_ptr<Slab> current;
  std::shared_ptr<Slab> slab = current.lock();
  std::uint8_t* pixels = slab ? slab->take(bytes) : nullptr;
  if (pixels == nullptr) {
    slab = std::make_shared<Slab>();
    pixels = slab->take(bytes);
    // When even a fresh slab cannot supply the bytes, the page falls back to memory of its own,
    // and current keeps its old value.
    if (pixels == nullptr) return page->createPixels(width, height, FORMAT_ARGB, 0) ? nullptr : page;
    current = slab;
  }
  page->m_slab = std::move(slab);
  page->m_pixels = pixels;
  return page;
}

bool CAtlasPage::createPixels(int width, int height, int format, int flag) {
  // Only ARGB is accepted, and at most 2^28 pixels (1 GiB at 4 bytes each).
  if (width <= 0 || height <= 0 || format != FORMAT_ARGB ||
      std::size_t(width) * std::size_t(height) > (1u << 28))
    return true;
  m_ownPixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
  // Dropping the slab releases this page's share of it; m_pixels then points into m_ownPixels.
  m_slab.reset();
  m_pixels = m_ownPixels.data();
  m_width = width;
  m_height = height;
  return false;
}

std::uint8_t* CAtlasPage::getRow(int y) {
  if (m_pixels == nullptr || y < 0 || y >= m_height) return nullptr;
  return m_pixels + std::size_t(y) * std::size_t(m_width) * 4;
}

std::uint32_t CAtlasPage::getPixel(const TPoint<int>& point) {
  const std::uint8_t* row = getRow(point.y);
  if (row == nullptr || point.x < 0 || point.x >= m_width) return 0;
  std::uint32_t value;
  // memcpy reads the pixel in native byte order without assuming the row is aligned for a
  // uint32_t.
  std::memcpy(&value, row + std::size_t(point.x) * 4, 4);
  return value;
}

void CAtlasPage::fill(std::uint32_t value) {
  for (int y = 0; y < m_height; ++y) {
    std::uint8_t* row = getRow(y);
    for (int x = 0; x < m_width; ++x) std::memcpy(row + std::size_t(x) * 4, &value, 4);
  }
}

}  // namespace velmora
