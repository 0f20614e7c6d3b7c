// A memory surface for the image fuzz targets that refuses buffers over 16 MB. A few
// kilobytes of deflate or JPEG data can legitimately describe a picture of hundreds of
// megabytes; refusing those keeps the fuzzer fast and exercises the failure path.
#pragma once

#include "render/CSurface.h"

namespace velmora {

class FuzzSurface : public CSurface {
 public:
  bool createPixels(int width, int height, int format, int flag) override {
    const std::size_t bytes = std::size_t(width < 0 ? 0 : width) * std::size_t(height < 0 ? 0 : height) *
                              (format == FORMAT_GREY ? 1 : 4);
    return bytes > (std::size_t(16) << 20) || CSurface::createPixels(width, height, format, flag);
  }
};

}  // namespace velmora
