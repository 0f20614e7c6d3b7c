// CPsdLoader: the merged image of an 8-bit RGB Photoshop document, raw or
// PackBits-compressed, with 3 channels (format 1) or 4 (format 2). With unmatte set
// (the default), semi-transparent pixels lose the white matte of the composite.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/IImageLoader.h"

namespace velmora {

class CPsdLoader : public IImageLoader {
 public:
  explicit CPsdLoader(bool unmatte = true) : m_unmatte(unmatte) {}

  void getExtensions(std::vector<std::string>& extensions) const override;
  bool load(ISurface& surface, CFileFactory& factory, const std::string& name) override;
  bool load(ISurface& surface, CFile& file) override;
  // Decodes a whole document held in memory.
  bool decodeMemory(ISurface& surface, const std::uint8_t* data, std::size_t size) const;

  bool unmatte() const { return m_unmatte; }
  void setUnmatte(bool unmatte) { m_unmatte = unmatte; }

 private:
  bool m_unmatte;
};

}  // namespace velmora
