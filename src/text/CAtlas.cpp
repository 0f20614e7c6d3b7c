// Shelf packing of glyph cells into atlas pages.
#include "text/CAtlas.h"

#include "render/CSurface.h"
#include "render/IGraphicsRenderer.h"
#include "text/CAtlasPage.h"

namespace velmora {

namespace {

// One counter for all atlases in the process, held in a function-local static. It only grows,
// since freed pages are never subtracted.
std::uint64_t& atlasBytes() {
  static std::uint64_t bytes = 0;
  return bytes;
}

}  // namespace

CAtlas::CAtlas(std::shared_ptr<IGraphicsRenderer> renderer, int pageWidth, int pageHeight)
    : m_renderer(std::move(renderer)), m_pageWidth(pageWidth), m_pageHeight(pageHeight) {}

std::uint64_t CAtlas::byteCount() {
  return atlasBytes();
}

std::shared_ptr<ISurface> CAtlas::makeSurface(int width, int height) {
  std::shared_ptr<ISurface> surface = m_renderer ? m_renderer->createSurface() : nullptr;
  // A renderer that draws from memory surfaces is given pages from huge-page slabs;
  // others (textures) make their own surfaces, which start cleared.
  if (!surface || dynamic_cast<CSurface*>(surface.get()) != nullptr) {
    surface = CAtlasPage::create(width, height);
    if (!surface) return nullptr;
  } else {
    // createPixels reports failure with true, and the cell then stays empty.
    if (surface->createPixels(width, height, ISurface::FORMAT_ARGB, 0)) return nullptr;
    surface->clear();
  }
  atlasBytes() += std::uint64_t(width) * std::uint64_t(height) * 4;
  return surface;
}

CClippedSurface CAtlas::allocate(int width, int height) {
  CClippedSurface cell;
  if (width <= 0 || height <= 0) return cell;
  // A cell too big for a page gets its own surface, placed at the origin, and the page cursors are
  // left untouched.
  if (width > m_pageWidth || height > m_pageHeight) {
    cell.surface = makeSurface(width, height);
    if (cell.surface) cell.rect = TRect<float>(0, 0, float(width), float(height));
    return cell;
  }
  // A new shelf starts below the tallest cell plus the one-pixel gap. On a 512-wide page with m_x
  // at 500, a 20-wide cell starts a new shelf; with m_tallest 14 at m_y 0, that shelf starts at y
  // 15.
  if (m_x + width > m_pageWidth) {
    m_y += m_tallest + 1;
    m_x = 0;
    m_tallest = 0;
  }
  // The old page is not freed here. If no page can be made, the cursors are reset and the next
  // call tries again.
  if (!m_page || m_y + height > m_pageHeight) {
    m_page = makeSurface(m_pageWidth, m_pageHeight);
    m_x = m_y = m_tallest = 0;
    if (!m_page) return cell;
  }
  if (height > m_tallest) m_tallest = height;
  cell.surface = m_page;
  cell.rect = TRect<float>(float(m_x), float(m_y), float(width), float(height));
  m_x += width + 1;
  return cell;
}

}  // namespace velmora
