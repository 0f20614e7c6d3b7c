// CAtlas: shelf packing of glyph cells into 512 x 512 pages of 32-bit pixels, one atlas
// per size bucket, shared by every message layer. Cells are placed left to right on a
// shelf with a one-pixel gap; a full page is replaced by a new one, and the old page
// lives on as long as cells on it are referenced. A cell larger than a page gets a
// surface of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "text/CClippedSurface.h"

namespace velmora {

class IGraphicsRenderer;

class CAtlas {
 public:
  static constexpr int kPageSize = 512;

  // renderer makes the page surfaces; without one, memory surfaces are used.
  explicit CAtlas(std::shared_ptr<IGraphicsRenderer> renderer, int pageWidth = kPageSize,
                  int pageHeight = kPageSize);

  // A transparent w x h cell. An empty cell when no surface could be made.
  CClippedSurface allocate(int width, int height);

  const std::shared_ptr<ISurface>& currentPage() const { return m_page; }
  int getPageWidth() const { return m_pageWidth; }
  int getPageHeight() const { return m_pageHeight; }

  // The bytes of every page and own cell surface made in the process (width x height x 4).
  static std::uint64_t byteCount();

 private:
  std::shared_ptr<ISurface> makeSurface(int width, int height);

  std::shared_ptr<IGraphicsRenderer> m_renderer;
  int m_pageWidth, m_pageHeight;
  std::shared_ptr<ISurface> m_page;
  int m_x = 0;
  int m_y = 0;
  int m_tallest = 0;
};

}  // namespace velmora
