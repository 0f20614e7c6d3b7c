// CGdiRenderer: frame buffer management, render targets, screen capture and the draw of
// one item through its software draw cache.
#include "render/CGdiRenderer.h"

#include <cstring>

#include "render/CSoftwareDrawCache.h"
#include "render/CSurfaceLock.h"

namespace velmora {

std::shared_ptr<CGdiRenderer> CGdiRenderer::create() {
  std::shared_ptr<CGdiRenderer> renderer(new CGdiRenderer());
  renderer->m_self = renderer;
  return renderer;
}

bool CGdiRenderer::initialize(const std::shared_ptr<IRenderWindow>& window) {
  if (!window) return true;
  window->restore();
  const int width = window->getClientWidth();
  const int height = window->getClientHeight();
  if (width <= 0 || height <= 0) return true;
  // An unchanged client size keeps the frame buffer: the engine asks again right after
  // start-up and on window changes that do not resize, and the stage redraws in full then.
  const bool sameSize = data() != nullptr && getWidth() == width && getHeight() == height;
  if (!sameSize && createPixels(width, height, FORMAT_RGB, 1)) return true;
  m_window = window;
  m_renderTarget.reset();
  return false;
}

void CGdiRenderer::endFrame() {
  ++m_presentedFrames;
  if (m_window && data()) m_window->present(data(), getWidth(), getHeight(), getPitch());
}

// One override serves both bases (renderer and surface): it clears the frame buffer.
void CGdiRenderer::clear() {
  CSurface::clear();
}

std::shared_ptr<ISurface> CGdiRenderer::getRenderTarget() const {
  if (m_renderTarget) return m_renderTarget;
  return m_self.lock();
}

void CGdiRenderer::setRenderTarget(const std::shared_ptr<ISurface>& surface) {
  m_renderTarget = surface.get() == static_cast<const ISurface*>(this) ? nullptr : surface;
}

void CGdiRenderer::captureScreen(ISurface& surface) {
  if (surface.createPixels(getWidth(), getHeight(), FORMAT_RGB, 0)) return;
  CSurfaceLock lock(surface);
  for (int y = 0; y < getHeight(); ++y) {
    std::uint8_t* out = surface.getRow(y);
    const std::uint8_t* in = getRow(y);
    if (out && in) std::memcpy(out, in, std::size_t(getPitch()));
  }
}

std::shared_ptr<ISurface> CGdiRenderer::createSurface() {
  return std::make_shared<CSurface>();
}

std::unique_ptr<IDrawCache> CGdiRenderer::createDrawCache() {
  return std::make_unique<CSoftwareDrawCache>();
}

void CGdiRenderer::draw(const TDrawItem& item, IDrawCache& cache) {
  auto* software = dynamic_cast<CSoftwareDrawCache*>(&cache);
  if (!software || !item.surface) return;
  software->updateMaskAlphaMap(item);
  const std::shared_ptr<ISurface> target = getRenderTarget();
  software->prepare(item, target.get());
  if (target) software->compose(item, *target, m_pendingClear);
}

}  // namespace velmora
