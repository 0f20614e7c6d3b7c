// CGdiRenderer: the software renderer. It is itself the frame buffer (a format 1 memory
// surface the size of the window's client area); draw items are resampled into their
// caches and composed into it or into the current render target, and endFrame hands the finished frame to
// the window. Create it with create() so that it can hand out references to itself.
#pragma once

#include <memory>

#include "render/CSurface.h"
#include "render/IGraphicsRenderer.h"

namespace velmora {

class CGdiRenderer : public CSurface, public IGraphicsRenderer {
 public:
  static std::shared_ptr<CGdiRenderer> create();

  bool initialize(const std::shared_ptr<IRenderWindow>& window) override;
  bool beginFrame() override { return false; }
  void endFrame() override;
  void clear() override;
  int getScreenWidth() const override { return getWidth(); }
  int getScreenHeight() const override { return getHeight(); }
  std::shared_ptr<ISurface> getRenderTarget() const override;
  void setRenderTarget(const std::shared_ptr<ISurface>& surface) override;
  void captureScreen(ISurface& surface) override;
  int getPendingClear() const override { return m_pendingClear; }
  void setPendingClear(int flag) override { m_pendingClear = flag; }
  std::shared_ptr<ISurface> createSurface() override;
  std::unique_ptr<IDrawCache> createDrawCache() override;
  void draw(const TDrawItem& item, IDrawCache& cache) override;

  // The frame buffer as a surface (the screen target).
  std::shared_ptr<ISurface> getFrameBuffer() const { return m_self.lock(); }
  std::uint64_t getPresentedFrames() const { return m_presentedFrames; }

 private:
  CGdiRenderer() = default;

  std::weak_ptr<CGdiRenderer> m_self;
  std::shared_ptr<IRenderWindow> m_window;
  std::shared_ptr<ISurface> m_renderTarget;  // empty: the frame buffer
  int m_pendingClear = 0;
  std::uint64_t m_presentedFrames = 0;
};

// A window without a screen: a fixed client size, and frames that are only counted.
class CHeadlessWindow : public IRenderWindow {
 public:
  CHeadlessWindow(int width, int height) : m_width(width), m_height(height) {}
  int getClientWidth() const override { return m_width; }
  int getClientHeight() const override { return m_height; }
  void present(const std::uint8_t*, int, int, int) override { ++m_presented; }
  void resize(int width, int height) { m_width = width, m_height = height; }
  int getPresented() const { return m_presented; }

 private:
  int m_width, m_height;
  int m_presented = 0;
};

}  // namespace velmora
