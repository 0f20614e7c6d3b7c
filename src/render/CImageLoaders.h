// CImageLoaders: the registry of image loaders, kept in registration order. A file is
// matched to loaders by its extension (compared exactly), then every loader is tried;
// a name without a matching file is completed with each loader's extensions in turn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/IImageLoader.h"

namespace velmora {

class CImageLoaders : public IImageLoader {
 public:
  explicit CImageLoaders(std::shared_ptr<CFileFactory> factory);

  // Appends a loader unless that same loader is already registered.
  void registerLoader(const std::shared_ptr<IImageLoader>& loader);
  // Loads name (with or without its extension) through the registry's file factory.
  bool loadFile(ISurface& surface, const std::string& name);

  void getExtensions(std::vector<std::string>& extensions) const override;
  bool load(ISurface& surface, CFileFactory& factory, const std::string& name) override;
  bool load(ISurface& surface, CFile& file) override;

  const std::vector<std::shared_ptr<IImageLoader>>& loaders() const { return m_loaders; }
  // The registry with the PNG, JPEG and PSD loaders, in that order.
  static std::shared_ptr<CImageLoaders> createDefault(std::shared_ptr<CFileFactory> factory);

 private:
  bool loadByExtension(ISurface& surface, CFile& file, const std::string& name);
  bool loadWithCompletedName(ISurface& surface, CFileFactory& factory, const std::string& name);

  std::shared_ptr<CFileFactory> m_factory;
  std::vector<std::shared_ptr<IImageLoader>> m_loaders;
};

}  // namespace velmora
