// ISoundLoader: one sound format, known by its file extensions and its first bytes, and
// CSoundLoaders, the registry that finds the loader for a file name (by exact extension,
// by content when the name has none, then by trying the name with each extension).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CFile;
class CFileFactory;
class ISound;

class ISoundLoader {
 public:
  virtual ~ISoundLoader() = default;
  virtual void getExtensions(std::vector<std::string>& out) const = 0;
  // Makes a source on an open file; true on failure (out is then empty), with error set.
  virtual bool decode(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file,
                      std::string& error) = 0;
  // Whether the first bytes of a file can be this format (a cheap check before decode).
  virtual bool sniff(const unsigned char* head, std::size_t size) const = 0;
};

class CVorbisLoader : public ISoundLoader {
 public:
  void getExtensions(std::vector<std::string>& out) const override { out = {"ogg", "OGG"}; }
  bool decode(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file, std::string& error) override;
  bool sniff(const unsigned char* head, std::size_t size) const override;
};

class CWaveLoader : public ISoundLoader {
 public:
  void getExtensions(std::vector<std::string>& out) const override { out = {"wav", "WAV"}; }
  bool decode(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file, std::string& error) override;
  bool sniff(const unsigned char* head, std::size_t size) const override;
};

class CSoundLoaders {
 public:
  explicit CSoundLoaders(std::shared_ptr<CFileFactory> files);
  // The registry the engine uses: Ogg Vorbis first, then WAVE.
  static std::shared_ptr<CSoundLoaders> createDefault(std::shared_ptr<CFileFactory> files);

  // Appends a loader not yet present; true for an empty pointer.
  bool addLoader(std::shared_ptr<ISoundLoader> loader);
  // Every loader whose first-byte check accepts the file tries it, in order.
  bool decode(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file);
  // Opens and decodes a sound by name; true on failure, with the reason in lastError.
  bool load(std::shared_ptr<ISound>& out, const std::string& name);
  const std::string& lastError() const { return m_lastError; }

 private:
  bool decodeBy(ISoundLoader& loader, std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file);
  bool loadByExtension(std::shared_ptr<ISound>& out, const std::shared_ptr<CFile>& file,
                       const std::string& extension);
  bool loadWithAddedExtension(std::shared_ptr<ISound>& out, const std::string& name);
  std::shared_ptr<CFile> openFile(const std::string& name);

  std::shared_ptr<CFileFactory> m_files;
  std::vector<std::shared_ptr<ISoundLoader>> m_loaders;
  std::string m_lastError;
};

}  // namespace velmora
