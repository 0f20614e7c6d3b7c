// CVideoImage: redraws when the video wrote a new picture into the surface.
#include "video/CVideoImage.h"

namespace velmora {

CVideoImage::CVideoImage(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<IVideoLayer> video,
                         std::shared_ptr<ISurface> surface)
    : CLayer(renderer), m_renderer(std::move(renderer)), m_video(std::move(video)) {
  setSurface(surface);
  if (m_video) m_drawnSerial = m_video->pictureSerial();
}

std::shared_ptr<IDisplayObject> CVideoImage::clone(bool copyState) const {
  if (!copyState) return CLayer::clone(false);
  auto copy = std::make_shared<CVideoImage>(m_renderer, m_video, getSurface());
  copy->copyStateFrom(*this);
  return copy;
}

std::uint32_t CVideoImage::getDirty() const {
  return CLayer::getDirty() | (newPicture() ? DIRTY_CONTENT : 0u);
}

void CVideoImage::onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  if (newPicture()) {
    m_drawnSerial = m_video->pictureSerial();
    // The same surface with new pixels: what the renderer kept from the old ones goes.
    setSurface(getSurface());
    flags |= DIRTY_CONTENT;
  }
  CLayer::onDraw(world, alpha, flags);
}

}  // namespace velmora
