// ISurface: a pixel buffer or texture. 32-bit pixels are bytes B, G, R, A
// (0xAARRGGBB as a little-endian word); format 0 is one byte a pixel (grey or alpha).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/TPoint.h"

namespace velmora {

class ISurface {
 public:
  enum Format : int { FORMAT_GREY = 0, FORMAT_RGB = 1, FORMAT_ARGB = 2 };

  virtual ~ISurface() = default;
  // (Re)allocates the pixels; true on failure (unknown format, impossible size).
  virtual bool createPixels(int width, int height, int format, int flag) = 0;
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  virtual int getFormat() const = 0;
  virtual int getFlag() const = 0;
  virtual int getTextureWidth() const = 0;
  virtual int getTextureHeight() const = 0;
  virtual int getBytesPerPixel() const = 0;
  virtual int getPitch() const = 0;
  virtual std::size_t getByteSize() const = 0;
  virtual void lock() = 0;
  virtual void unlock() = 0;
  // nullptr when there is no buffer or y is outside the allocation.
  virtual std::uint8_t* getRow(int y) = 0;
  // The pixel value (1 or 4 bytes); 0 outside the surface.
  virtual std::uint32_t getPixel(const TPoint<int>& point) = 0;
  virtual void fill(std::uint32_t value) = 0;
  virtual void clear() = 0;
  // Copies the last column and row outward when the allocation exceeds the logical size.
  virtual void extendEdges() = 0;
};

}  // namespace velmora
