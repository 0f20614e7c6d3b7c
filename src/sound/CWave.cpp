// The RIFF WAVE reader. Chunks are word-aligned: an odd-sized chunk is followed by a pad
// byte, which is skipped with it.
#include "sound/CWave.h"

#include <algorithm>
#include <cstring>

#include "file/CFile.h"

namespace velmora {

namespace {

// Assembles four bytes least significant first; the top byte is widened before its shift by 24 so
// the shift cannot overflow an int. Bytes 10 00 00 00 give 16.
std::uint32_t le32(const unsigned char* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
}
std::uint16_t le16(const unsigned char* bytes) {
  return std::uint16_t(bytes[0] | (bytes[1] << 8));
}

// A short read, an error or the end of the file all count as failure, so the header checks never
// work on a half-filled buffer.
bool readExactly(CFile& file, void* buffer, unsigned count) {
  return file.read(buffer, count) == static_cast<int>(count);
}

}  // namespace

bool CWave::openOwn(const std::shared_ptr<CFile>& file) {
  m_open = false;
  m_file = file;
  unsigned char header[12];
  // Starts at offset 0 whatever the file's position. The 12 bytes are the RIFF id, the overall
  // size (not used) and the WAVE id.
  if (file->seek(0, 0) != 0 || !readExactly(*file, header, sizeof header))
    return fail("too short for a WAVE file");
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
    return fail("not a RIFF WAVE file");
  std::uint32_t length = 0;
  // findChunk and readFormat return true on failure, as fail does. The search for "data" starts
  // where the "fmt " chunk ends, so "fmt " must come before "data".
  if (findChunk("fmt ", length)) return fail("no \"fmt \" chunk");
  if (readFormat(length)) return true;
  if (findChunk("data", length)) return fail("no \"data\" chunk");
  m_dataStart = file->tell();
  const long long available = std::max(0, file->size() - m_dataStart);
  // A data chunk that claims 1000 bytes with only 601 left in the file gives a size of 601. For
  // 16-bit stereo (block 4) that becomes m_dataSize 600.
  const long long size = std::min<long long>(length, available);
  // Whole sample frames only, so that a loop never shifts the channels.
  const int block = m_channels * m_bitsPerSample / 8;
  m_dataSize = static_cast<int>(size - size % block);
  m_bytesRead = 0;
  m_open = true;
  return false;
}

// Leaves the file just after the header of the chunk found.
bool CWave::findChunk(const char* id, std::uint32_t& length) {
  unsigned char header[8];
  while (readExactly(*m_file, header, sizeof header)) {
    length = le32(header + 4);
    if (std::memcmp(header, id, 4) == 0) return false;
    // Skips the body and its pad byte, so a 5-byte chunk moves the position on by 6. A chunk that
    // reaches past the end of the file stops the search as not found.
    const long long next = static_cast<long long>(m_file->tell()) + length + (length & 1);
    if (next > m_file->size() || m_file->seek(static_cast<int>(next), 0) != 0) return true;
  }
  return true;
}

bool CWave::readFormat(std::uint32_t length) {
  unsigned char format[16];
  if (length < sizeof format || !readExactly(*m_file, format, sizeof format))
    return fail("the \"fmt \" chunk is too short");
  const int tag = le16(format);
  const int channels = le16(format + 2);
  const std::uint32_t rate = le32(format + 4);
  const std::uint32_t averageBytes = le32(format + 8);
  const int blockAlign = le16(format + 12);
  const int bits = le16(format + 14);
  if (tag != 1) return fail("not PCM (format " + std::to_string(tag) + ")");
  if (channels < 1 || channels > kMaxChannels) return fail(std::to_string(channels) + " channels");
  if (bits != 8 && bits != 16) return fail(std::to_string(bits) + " bits per sample");
  if (rate < unsigned(kMinSampleRate) || rate > unsigned(kMaxSampleRate))
    return fail("sample rate " + std::to_string(rate));
  // For 16-bit stereo at 44100 Hz the block must be 4 and the byte rate 176400.
  if (blockAlign != channels * bits / 8 || averageBytes != rate * unsigned(blockAlign))
    return fail("inconsistent block size or byte rate");
  m_channels = channels;
  m_sampleRate = static_cast<int>(rate);
  m_bitsPerSample = bits;
  // tell() is now 16 bytes into the body, so this is the start of the body plus its length and
  // pad. Any extension bytes are skipped this way: an 18-byte chunk ends 18 bytes on, not 16.
  const long long next = static_cast<long long>(m_file->tell()) - 16 + length + (length & 1);
  if (next > m_file->size() || m_file->seek(static_cast<int>(next), 0) != 0)
    return fail("the \"fmt \" chunk is cut off");
  return false;
}

int CWave::readOwn(void* buffer, int count) {
  if (!m_open) return -1;
  const int wanted = std::min(count, m_dataSize - m_bytesRead);
  if (wanted <= 0) return 0;
  // Seeks before every read, so the position depends on m_bytesRead alone and rewindOwn only has
  // to reset the count.
  if (m_file->seek(m_dataStart + m_bytesRead, 0) != 0) return 0;
  const int got = std::max(0, m_file->read(buffer, static_cast<unsigned>(wanted)));
  m_bytesRead += got;
  return got;
}

void CWave::rewindOwn() {
  m_bytesRead = 0;
}

}  // namespace velmora
