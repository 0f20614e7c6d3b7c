// The sound loaders and their registry.
#include <algorithm>
#include <cstring>

#include "file/CFile.h"
#include "file/CFileName.h"
#include "sound/CVorbis.h"
#include "sound/CWave.h"
#include "sound/ISoundLoader.h"

namespace velmora {

namespace {

// Decodes the file with a fresh Source. A failed open leaves out empty and puts the source's
// message in error. Returns true on failure, like the other loaders here.
template <typename Source>
bool decodeWith(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file, std::string& error) {
  auto source = std::make_shared<Source>();
  if (source->open(file)) {
    error = source->error();
    out.reset();
    return true;
  }
  out = std::move(source);
  return false;
}

}  // namespace

bool CVorbisLoader::decode(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file,
                           std::string& error) {
  return decodeWith<CVorbis>(out, file, error);
}
bool CVorbisLoader::sniff(const unsigned char* head, std::size_t size) const {
  return CVorbis::sniff(head, size);
}

bool CWaveLoader::decode(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file,
                         std::string& error) {
  return decodeWith<CWave>(out, file, error);
}
bool CWaveLoader::sniff(const unsigned char* head, std::size_t size) const {
  // Bytes 4-7 hold a size, so only the two tags at offsets 0 and 8 are compared. A head shorter
  // than 12 bytes never matches.
  return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

CSoundLoaders::CSoundLoaders(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {
  // Without a factory, a default one is made, so openFile always has one to call.
  if (!m_files) m_files = std::make_shared<CFileFactory>();
}

std::shared_ptr<CSoundLoaders> CSoundLoaders::createDefault(std::shared_ptr<CFileFactory> files) {
  auto loaders = std::make_shared<CSoundLoaders>(std::move(files));
  loaders->addLoader(std::make_shared<CVorbisLoader>());
  loaders->addLoader(std::make_shared<CWaveLoader>());
  return loaders;
}

// A null loader fails with true. The same loader added twice is kept once and still counts as
// success.
bool CSoundLoaders::addLoader(std::shared_ptr<ISoundLoader> loader) {
  if (!loader) return true;
  if (std::find(m_loaders.begin(), m_loaders.end(), loader) == m_loaders.end())
    m_loaders.push_back(std::move(loader));
  return false;
}

bool CSoundLoaders::decodeBy(ISoundLoader& loader, std::shared_ptr<ISound>& out,
                             const std::shared_ptr<CFile>& file) {
  std::string error;
  if (!loader.decode(out, file, error)) return false;
  // Only a failure is recorded, prefixed with the file name.
  m_lastError = file->name() + ": " + error;
  return true;
}

bool CSoundLoaders::decode(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file) {
  unsigned char head[16] = {};
  // Sniffing reads from the start of the file, so a file that cannot seek there fails before any
  // loader is asked.
  if (!file || file->seek(0, 0) != 0) return true;
  // A negative read counts as zero bytes.
  const int got = std::max(0, file->read(head, sizeof head));
  // This message stands when no loader recognises the head. A loader that recognises the head but
  // then fails to decode replaces it with its own message.
  m_lastError = file->name() + ": not a sound format the engine reads";
  for (const auto& loader : m_loaders) {
    // Loaders are tried in the order they were added. The first one that both sniffs and decodes
    // the file wins.
    if (loader->sniff(head, static_cast<std::size_t>(got)) && !decodeBy(*loader, out, file)) return false;
  }
  return true;
}

std::shared_ptr<CFile> CSoundLoaders::openFile(const std::string& name) {
  std::shared_ptr<CFile> file = m_files->create();
  if (!file || file->open(name.c_str())) return nullptr;
  return file;
}

bool CSoundLoaders::loadByExtension(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file,
                                    const std::string& extension) {
  std::vector<std::string> extensions;
  for (const auto& loader : m_loaders) {
    loader->getExtensions(extensions);
    // When the name has an extension, the head is not sniffed: every loader that lists the
    // extension is tried in turn.
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end() &&
        !decodeBy(*loader, out, file))
      return false;
  }
  return true;
}

bool CSoundLoaders::loadWithAddedExtension(std::shared_ptr<ISound>& out, const std::string& name) {
  std::vector<std::string> extensions;
  for (const auto& loader : m_loaders) {
    loader->getExtensions(extensions);
    for (const std::string& extension : extensions) {
      // Tries the name with each listed extension appended, loader by loader, and stops at the
      // first file that opens and decodes.
      std::shared_ptr<CFile> file = openFile(name + "." + extension);
      if (file && !decodeBy(*loader, out, file)) return false;
    }
  }
  return true;
}

bool CSoundLoaders::load(std::shared_ptr<ISound>& out, const std::string& name) {
  out.reset();
  // Preset so that a name that opens under no spelling reports a missing file rather than a decode
  // error.
  m_lastError = name + ": no such sound file";
  if (std::shared_ptr<CFile> file = openFile(name)) {
    CFileName path(name);
    path.setCharset(file->getCharset());
    const std::string extension = path.extension();
    // A file found under its own name that fails to decode still falls through to the names with
    // an added extension.
    const bool failed = extension.empty() ? decode(out, file) : loadByExtension(out, file, extension);
    if (!failed) return false;
  }
  return loadWithAddedExtension(out, name);
}

}  // namespace velmora
