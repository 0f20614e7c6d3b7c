// ISound: a decoded PCM source (little-endian, interleaved) that a player reads piece
// by piece. CSoundSource is the shared part of the file decoders: it joins an "_a" file
// with its "_b" companion so that the companion follows the first part without a gap,
// and a rewind once inside the companion goes back to the companion's start (the loop).
#pragma once

#include <memory>
#include <string>

namespace velmora {

class CFile;

class ISound {
 public:
  virtual ~ISound() = default;
  // True on failure; error() then says why.
  virtual bool open(const std::shared_ptr<CFile>& file) = 0;
  // Reads the rest of the compressed file into memory and decodes from there.
  virtual void preload() {}
  // Bytes delivered (fewer at the end); -1 when nothing is open.
  virtual int read(void* buffer, int count) = 0;
  // Back to the start of the loop: the sound's start, or the companion's once reached.
  virtual void rewind() = 0;
  virtual int getSampleRate() const = 0;
  virtual int getBitsPerSample() const = 0;
  virtual int getChannels() const = 0;
  // PCM bytes of the sound itself (the "_a" part when there is a companion).
  virtual int getDataSize() const = 0;
  // PCM bytes of the "_b" companion; 0 without one.
  virtual int getLoopDataSize() const = 0;
  virtual const std::string& error() const = 0;
};

// The bounds every decoder enforces, so that a damaged header never makes a player
// allocate or divide by what it claims.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 2;

class CSoundSource : public ISound {
 public:
  bool open(const std::shared_ptr<CFile>& file) final;
  int read(void* buffer, int count) final;
  void rewind() final;
  int getLoopDataSize() const final { return m_companion ? m_companion->getDataSize() : 0; }
  const std::string& error() const final { return m_error; }
  bool inCompanion() const { return m_inCompanion; }

 protected:
  // The decoder's own part: open this file only (no companion), read and rewind it.
  virtual bool openOwn(const std::shared_ptr<CFile>& file) = 0;
  virtual int readOwn(void* buffer, int count) = 0;
  virtual void rewindOwn() = 0;
  // A fresh, closed source of the same kind for the companion.
  virtual std::unique_ptr<CSoundSource> makeCompanion() const = 0;
  bool fail(std::string message);

 private:
  void openCompanion(const CFile& file);

  std::unique_ptr<CSoundSource> m_companion;
  bool m_inCompanion = false;
  std::string m_error;
};

// The name of the "_b" companion of an "_a" file ("bgm_a.ogg" -> "bgm_b.ogg"); "" when
// the name has no "_a" before its extension.
std::string companionName(const std::string& name, int charset);

}  // namespace velmora
