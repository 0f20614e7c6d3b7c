// CWave: a RIFF WAVE source of 8- or 16-bit PCM, mono or stereo. The header is checked
// whole before the source counts as open; reads never go past the data chunk, and a
// data chunk longer than the file simply ends where the file does.
#pragma once

#include <cstdint>

#include "sound/ISound.h"

namespace velmora {

class CWave : public CSoundSource {
 public:
  int getSampleRate() const override { return m_sampleRate; }
  int getBitsPerSample() const override { return m_bitsPerSample; }
  int getChannels() const override { return m_channels; }
  int getDataSize() const override { return m_dataSize; }

 protected:
  bool openOwn(const std::shared_ptr<CFile>& file) override;
  int readOwn(void* buffer, int count) override;
  void rewindOwn() override;
  std::unique_ptr<CSoundSource> makeCompanion() const override { return std::make_unique<CWave>(); }

 private:
  bool readFormat(std::uint32_t length);
  bool findChunk(const char* id, std::uint32_t& length);

  std::shared_ptr<CFile> m_file;
  bool m_open = false;
  int m_sampleRate = 0;
  int m_bitsPerSample = 0;
  int m_channels = 0;
  int m_dataSize = 0;
  int m_dataStart = 0;
  int m_bytesRead = 0;
};

}  // namespace velmora
