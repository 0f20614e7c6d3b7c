// IImageLoader: decodes one family of image files into a surface. Loaders fill
// 32-bit surfaces in byte order B, G, R, A (or one grey byte a pixel) and call
// extendEdges afterwards. Every operation that can fail returns true on failure.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CFile;
class CFileFactory;
class ISurface;

class IImageLoader {
 public:
  virtual ~IImageLoader() = default;
  // Appends the file extensions this loader claims (without the dot), in order.
  virtual void getExtensions(std::vector<std::string>& extensions) const = 0;
  // Opens name through the factory (loose files and archives alike) and decodes it.
  virtual bool load(ISurface& surface, CFileFactory& factory, const std::string& name) = 0;
  // Decodes an open file from its start.
  virtual bool load(ISurface& surface, CFile& file) = 0;
};

// Opens name with a fresh file from the factory; nullptr when it cannot be opened.
std::shared_ptr<CFile> openImageFile(CFileFactory& factory, const std::string& name);

}  // namespace velmora
