// The Ogg Vorbis source over libvorbisfile.
#include "sound/CVorbis.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "file/CFile.h"

namespace velmora {

CVorbis::~CVorbis() {
  close();
}

// The file is kept; only the decoder and any memory copy are released, and the decoder only if it
// was opened.
void CVorbis::close() {
  if (m_decoderOpen) ov_clear(&m_decoder);
  m_decoderOpen = false;
  m_memory.clear();
  m_inMemory = false;
}

// Matches any stream that starts with an Ogg page's "OggS" capture pattern; whether it holds
// Vorbis is decided when ov_open_callbacks runs.
bool CVorbis::sniff(const unsigned char* head, std::size_t size) {
  return size >= 4 && std::memcmp(head, "OggS", 4) == 0;
}

// This is libvorbisfile's read hook. The request is capped at INT_MAX bytes, a memory read stops
// at the end of the copy, and a file error reads as 0 bytes.
std::size_t CVorbis::readCallback(void* buffer, std::size_t size, std::size_t count, void* self) {
  CVorbis& vorbis = *static_cast<CVorbis*>(self);
  const long long wanted = static_cast<long long>(std::min<std::size_t>(size * count, INT_MAX));
  if (vorbis.m_inMemory) {
    const long long left = static_cast<long long>(vorbis.m_memory.size()) - vorbis.m_memoryPosition;
    const long long n = std::max(0LL, std::min(wanted, left));
    std::memcpy(buffer, vorbis.m_memory.data() + vorbis.m_memoryPosition, static_cast<std::size_t>(n));
    vorbis.m_memoryPosition += n;
    return static_cast<std::size_t>(n);
  }
  const int got = vorbis.m_file->read(buffer, static_cast<unsigned>(wanted));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// In memory, any target from 0 up to the size itself is allowed. On file, offsets outside int
// range are refused, and SEEK_SET, SEEK_CUR and SEEK_END map to origins 0, 1 and 2.
int CVorbis::seekCallback(void* self, ogg_int64_t offset, int origin) {
  CVorbis& vorbis = *static_cast<CVorbis*>(self);
  if (vorbis.m_inMemory) {
    const long long size = static_cast<long long>(vorbis.m_memory.size());
    const long long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? vorbis.m_memoryPosition : size;
    const long long target = base + offset;
    if (target < 0 || target > size) return -1;
    vorbis.m_memoryPosition = target;
    return 0;
  }
  if (offset < INT_MIN || offset > INT_MAX) return -1;
  const int fileOrigin = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? 1 : 2;
  return vorbis.m_file->seek(static_cast<int>(offset), fileOrigin) == 0 ? 0 : -1;
}

long CVorbis::tellCallback(void* self) {
  CVorbis& vorbis = *static_cast<CVorbis*>(self);
  return vorbis.m_inMemory ? static_cast<long>(vorbis.m_memoryPosition) : vorbis.m_file->tell();
}

bool CVorbis::openOwn(const std::shared_ptr<CFile>& file) {
  close();
  m_file = file;
  m_ended = false;
  if (file->seek(0, 0) != 0) return fail("cannot seek in the file");
  // With no close hook the decoder never closes the file; m_file keeps it.
  const ov_callbacks callbacks = {&CVorbis::readCallback, &CVorbis::seekCallback, nullptr,
                                  &CVorbis::tellCallback};
  if (ov_open_callbacks(this, &m_decoder, nullptr, 0, callbacks) != 0)
    return fail("not an Ogg Vorbis stream");
  // Set before the checks, so close releases the decoder even when a later check rejects the
  // stream.
  m_decoderOpen = true;
  const vorbis_info* info = ov_info(&m_decoder, -1);
  if (!info) return fail("no stream information");
  if (info->channels < 1 || info->channels > kMaxChannels) {
    return fail(std::to_string(info->channels) + " channels");
  }
  if (info->rate < kMinSampleRate || info->rate > kMaxSampleRate)
    return fail("sample rate " + std::to_string(info->rate));
  m_channels = info->channels;
  m_sampleRate = static_cast<int>(info->rate);
  const ogg_int64_t samples = ov_pcm_total(&m_decoder, -1);
  // Output is always 16-bit, so bytes are samples × channels × 2: 44100 stereo samples give
  // 176400. A negative total counts as 0.
  const long long bytes = samples < 0 ? 0 : static_cast<long long>(samples) * m_channels * 2;
  if (bytes > INT_MAX) return fail("longer than a sound can be");
  m_dataSize = static_cast<int>(bytes);
  return false;
}

// Swaps the source from the file to a memory copy at the same position; any failure leaves reading
// from the file.
void CVorbis::preload() {
  if (!m_decoderOpen || m_inMemory) return;
  // The decoder keeps its place: the memory copy is read from the same offset on.
  const int position = m_file->tell();
  if (position < 0 || m_file->seek(0, 0) != 0) return;
  std::string bytes;
  if (!m_file->readAll(bytes)) return;
  m_memory.swap(bytes);
  m_memoryPosition = std::min<long long>(position, static_cast<long long>(m_memory.size()));
  m_inMemory = true;
}

// Output is little-endian signed 16-bit. In stereo each frame is 4 bytes, so a count of 4099 is
// cut to 4096.
int CVorbis::readOwn(void* buffer, int count) {
  if (!m_decoderOpen) return -1;
  char* out = static_cast<char*>(buffer);
  // Whole sample frames: the decoder delivers nothing into less than one.
  count -= count % (m_channels * 2);
  int filled = 0;
  int holes = 0;
  while (filled < count && !m_ended) {
    int section = 0;
    const long got = ov_read(&m_decoder, out + filled, count - filled, 0, 2, 1, &section);
    // A gap in the data: decoding goes on after it, but a stream of nothing else ends.
    if (got == OV_HOLE && ++holes < 64) continue;
    // The 64th hole reaches here and ends the stream, as do end of data and decode errors.
    if (got <= 0) {
      m_ended = true;
      break;
    }
    const vorbis_info* info = ov_info(&m_decoder, section);
    // A later chained section with a different format ends the stream, because the output format
    // was fixed at open.
    if (!info || info->channels != m_channels || info->rate != m_sampleRate) {
      m_ended = true;
      break;
    }
    filled += static_cast<int>(got);
  }
  return filled;
}

// A failed seek leaves the stream ended, so reads return 0.
void CVorbis::rewindOwn() {
  if (!m_decoderOpen) return;
  m_ended = ov_raw_seek(&m_decoder, 0) != 0;
}

}  // namespace velmora
