// CJpg: the JPEG loader. Colour images become format 1 surfaces, greyscale ones
// format 0; with a separate greyscale alpha JPEG of the same size (video frames) the
// result is format 2. The alpha plane is decoded into a buffer the loader keeps, so one
// instance decodes on one thread at a time (a lock enforces it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "render/IImageLoader.h"

namespace velmora {

class CJpg : public IImageLoader {
 public:
  void getExtensions(std::vector<std::string>& extensions) const override;
  bool load(ISurface& surface, CFileFactory& factory, const std::string& name) override;
  bool load(ISurface& surface, CFile& file) override;

  // Decodes data into the surface; with alpha data the alpha JPEG's grey values become
  // the alpha byte of every pixel. True on failure, including any decoder error.
  bool decodeJpeg(ISurface& surface, const std::uint8_t* data, std::size_t size,
                  const std::uint8_t* alphaData = nullptr, std::size_t alphaSize = 0);

 private:
  std::mutex m_mutex;
  std::vector<std::uint8_t> m_alpha;
  int m_alphaWidth = 0;
  int m_alphaHeight = 0;
};

}  // namespace velmora
