// CVideoImage: the image layer that shows a video's surface. The video itself is
// stepped once a frame by the video unit; the layer only notices that a new picture was
// written (the video's picture serial) and then redraws from the surface. A copy for the
// back page shares the running video, so a page flip goes on showing the same movie.
#pragma once

#include <memory>

#include "display/CLayer.h"
#include "video/IVideoLayer.h"

namespace velmora {

class CVideoImage : public CLayer {
 public:
  CVideoImage(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<IVideoLayer> video,
              std::shared_ptr<ISurface> surface);

  std::shared_ptr<IDisplayObject> clone(bool copyState) const override;
  std::uint32_t getDirty() const override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

  const std::shared_ptr<IVideoLayer>& getVideo() const { return m_video; }

 private:
  bool newPicture() const { return m_video && m_video->pictureSerial() != m_drawnSerial; }

  std::shared_ptr<IGraphicsRenderer> m_renderer;
  std::shared_ptr<IVideoLayer> m_video;
  std::uint64_t m_drawnSerial = 0;
};

}  // namespace velmora
