// CVorbis: an Ogg Vorbis source decoded by libvorbisfile into 16-bit signed
// little-endian PCM. The decoder reads through callbacks on the CFile, or on a memory
// copy of the file after preload. A chained stream that changes its rate or channel
// count ends where the change happens, so the player's format stays true.
#pragma once

#include <vorbis/vorbisfile.h>

#include <string>

#include "sound/ISound.h"

namespace velmora {

class CVorbis : public CSoundSource {
 public:
  CVorbis() = default;
  ~CVorbis() override;
  CVorbis(const CVorbis&) = delete;
  CVorbis& operator=(const CVorbis&) = delete;

  void preload() override;
  int getSampleRate() const override { return m_sampleRate; }
  int getBitsPerSample() const override { return 16; }
  int getChannels() const override { return m_channels; }
  int getDataSize() const override { return m_dataSize; }

  // True when the bytes begin like an Ogg stream.
  static bool sniff(const unsigned char* head, std::size_t size);

 protected:
  bool openOwn(const std::shared_ptr<CFile>& file) override;
  int readOwn(void* buffer, int count) override;
  void rewindOwn() override;
  std::unique_ptr<CSoundSource> makeCompanion() const override { return std::make_unique<CVorbis>(); }

 private:
  static std::size_t readCallback(void* buffer, std::size_t size, std::size_t count, void* self);
  static int seekCallback(void* self, ogg_int64_t offset, int origin);
  static long tellCallback(void* self);
  void close();

  OggVorbis_File m_decoder{};
  bool m_decoderOpen = false;
  std::shared_ptr<CFile> m_file;
  std::string m_memory;
  bool m_inMemory = false;
  long long m_memoryPosition = 0;
  int m_sampleRate = 0;
  int m_channels = 0;
  int m_dataSize = 0;
  bool m_ended = false;
};

}  // namespace velmora
