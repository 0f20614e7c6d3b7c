// Loader registry: choice by exact extension, fallback to every loader, and the
// search that completes a name without extension.
#include "render/CImageLoaders.h"

#include <algorithm>
#include <new>

#include "file/CFile.h"
#include "render/CJpg.h"
#include "render/CPng.h"
#include "render/CPsdLoader.h"

namespace velmora {

namespace {

std::string extensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool claimsExtension(const IImageLoader& loader, const std::string& extension) {
  std::vector<std::string> extensions;
  loader.getExtensions(extensions);
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// A picture that needs more memory than is left fails as a bad picture would: the
// loaders size their buffers from checked headers, but the memory may still run out.
bool loadGuarded(IImageLoader& loader, ISurface& surface, CFile& file) {
  try {
    return loader.load(surface, file);
  } catch (const std::bad_alloc&) {
    return true;
  }
}

// Every attempt starts from the first byte, whatever the previous loader consumed.
bool loadFromStart(IImageLoader& loader, ISurface& surface, CFile& file) {
  return file.seek(0, 0) != 0 || loadGuarded(loader, surface, file);
}

}  // namespace

std::shared_ptr<CFile> openImageFile(CFileFactory& factory, const std::string& name) {
  std::shared_ptr<CFile> file = factory.create();
  if (file == nullptr || file->open(name.c_str())) return nullptr;
  return file;
}

CImageLoaders::CImageLoaders(std::shared_ptr<CFileFactory> factory) : m_factory(std::move(factory)) {}

std::shared_ptr<CImageLoaders> CImageLoaders::createDefault(std::shared_ptr<CFileFactory> factory) {
  auto loaders = std::make_shared<CImageLoaders>(std::move(factory));
  loaders->registerLoader(std::make_shared<CPng>());
  loaders->registerLoader(std::make_shared<CJpg>());
  loaders->registerLoader(std::make_shared<CPsdLoader>());
  return loaders;
}

void CImageLoaders::registerLoader(const std::shared_ptr<IImageLoader>& loader) {
  if (loader == nullptr || loader.get() == this) return;
  if (std::find(m_loaders.begin(), m_loaders.end(), loader) != m_loaders.end()) return;
  m_loaders.push_back(loader);
}

void CImageLoaders::getExtensions(std::vector<std::string>& extensions) const {
  for (const auto& loader : m_loaders) loader->getExtensions(extensions);
}

bool CImageLoaders::loadFile(ISurface& surface, const std::string& name) {
  if (m_factory == nullptr) return true;
  return load(surface, *m_factory, name);
}

bool CImageLoaders::load(ISurface& surface, CFileFactory& factory, const std::string& name) {
  if (std::shared_ptr<CFile> file = openImageFile(factory, name))
    return loadByExtension(surface, *file, name);
  return loadWithCompletedName(surface, factory, name);
}

bool CImageLoaders::load(ISurface& surface, CFile& file) {
  for (const auto& loader : m_loaders)
    if (!loadFromStart(*loader, surface, file)) return false;
  return true;
}

bool CImageLoaders::loadByExtension(ISurface& surface, CFile& file, const std::string& name) {
  const std::string extension = extensionOf(name);
  std::vector<IImageLoader*> tried;
  for (const auto& loader : m_loaders) {
    if (!claimsExtension(*loader, extension)) continue;
    if (!loadFromStart(*loader, surface, file)) return false;
    tried.push_back(loader.get());
  }
  // A misnamed file still loads when some loader recognises its content; a loader
  // that already refused this file is not asked twice.
  for (const auto& loader : m_loaders) {
    if (std::find(tried.begin(), tried.end(), loader.get()) != tried.end()) continue;
    if (!loadFromStart(*loader, surface, file)) return false;
  }
  return true;
}

bool CImageLoaders::loadWithCompletedName(ISurface& surface, CFileFactory& factory, const std::string& name) {
  for (const auto& loader : m_loaders) {
    std::vector<std::string> extensions;
    loader->getExtensions(extensions);
    for (const std::string& extension : extensions) {
      std::shared_ptr<CFile> file = openImageFile(factory, name + "." + extension);
      if (file != nullptr && !loadGuarded(*loader, surface, *file)) return false;
    }
  }
  return true;
}

}  // namespace velmora
