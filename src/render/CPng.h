// CPng: the PNG loader and writer. Every colour type and depth becomes an 8-bit
// surface (grey: format 0; RGB and palette without transparency: format 1 with an
// opaque filler; with alpha or a transparency chunk: format 2). It also reads and
// writes the "tEXt" comments that screenshots and save thumbnails carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/IImageLoader.h"

namespace velmora {

class CPng : public IImageLoader {
 public:
  using Comments = std::map<std::string, std::string>;

  // readWholeFileFirst: decode from a memory copy instead of streaming from the file.
  explicit CPng(bool readWholeFileFirst = false) : m_readWholeFileFirst(readWholeFileFirst) {}

  void getExtensions(std::vector<std::string>& extensions) const override;
  bool load(ISurface& surface, CFileFactory& factory, const std::string& name) override;
  bool load(ISurface& surface, CFile& file) override;
  // Decodes a PNG held in memory.
  static bool decodeMemory(ISurface& surface, const std::uint8_t* data, std::size_t size);

  // Reads every "tEXt" chunk up to "IEND" into comments (keyword to text).
  static bool readComments(CFile& file, Comments& comments);
  // The script API's comment reader: opens name through the factory and reads its
  // comments; on failure error holds the message scripts are given (UTF-8).
  static bool loadComments(CFileFactory& factory, const std::string& name, Comments& comments,
                           std::string& error);
  static const char* const kCommentFileMissing;
  static const char* const kCommentsUnreadable;
  // Encodes the surface (8-bit grey, RGB or RGBA by its format, no interlace, no
  // filtering) with the zlib level 0-9; comments become "tEXt" chunks before the data.
  static bool savePng(ISurface& surface, std::vector<std::uint8_t>& out, int compressionLevel,
                      const Comments& comments);
  static bool savePng(ISurface& surface, std::vector<std::uint8_t>& out, int compressionLevel);

 private:
  bool m_readWholeFileFirst;
};

}  // namespace velmora
