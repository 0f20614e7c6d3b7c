// CTheora: headers, the worker's packet loop, the main thread's frame requests and the
// Y'CbCr to B, G, R, A conversion through per-process tables.
#include "video/CTheora.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "file/CFile.h"
#include "file/CFileName.h"
#include "render/CSurfaceLock.h"
#include "render/ISurface.h"

namespace velmora {

namespace {

// Bytes handed to ogg_sync_buffer per refill: the smaller size while readHeaders parses the
// headers, the larger one in the worker's nextPacket.
constexpr int kHeaderChunk = 4096;
constexpr int kStreamChunk = 65536;

// Theora pictures are BT.601 video range (Y' 16-235, Cb and Cr 16-240): the tables map
// them to full-range 0-255, in 16.16 fixed point, once per process.
struct TColourTables {
  int luma[256];
  int redFromCr[256];
  int greenFromCb[256];
  int greenFromCr[256];
  int blueFromCb[256];
  // Indices 384 to 639 give 0 to 255; lower indices give 0 and higher ones give 255, so
  // out-of-range sums saturate instead of wrapping.
  std::uint8_t clamp[1024];  // index value + 384

  TColourTables() {
    for (int i = 0; i < 256; ++i) {
      // Example: Y' 16 gives 0 and Y' 235 gives 255 * 65536, which is byte 255.
      luma[i] = static_cast<int>(std::lround(65536.0 * 255.0 / 219.0 * (i - 16)));
      // Example: 128 gives 0 and 240 gives 112 * 255 / 224 = 127.5 before the per-channel factor.
      const double chroma = (i - 128) * 255.0 / 224.0;
      redFromCr[i] = static_cast<int>(std::lround(65536.0 * 1.402 * chroma));
      greenFromCb[i] = static_cast<int>(std::lround(-65536.0 * 0.344136 * chroma));
      greenFromCr[i] = static_cast<int>(std::lround(-65536.0 * 0.714136 * chroma));
      blueFromCb[i] = static_cast<int>(std::lround(65536.0 * 1.772 * chroma));
    }
    for (int i = 0; i < 1024; ++i) clamp[i] = static_cast<std::uint8_t>(std::clamp(i - 384, 0, 255));
  }
  // Adding 32768 rounds to the nearest integer before the shift, and the clamp keeps the index
  // inside the table. Example: 255 * 65536 + 40000 rounds to 256, which gives byte 255.
  std::uint8_t fixedToByte(int value) const {
    const int rounded = (value + 32768) >> 16;
    return clamp[std::clamp(rounded, -384, 639) + 384];
  }
};

// Built on the first call; C++ runs a function-local static's initialiser once, even when several
// threads call this at the same time.
const TColourTables& colourTables() {
  static const TColourTables tables;
  return tables;
}

}  // namespace

// Each init here is matched by a clear in the destructor.
CTheora::CTheora(Clock clock) : m_clock(std::move(clock)) {
  ogg_sync_init(&m_sync);
  th_info_init(&m_info);
  th_comment_init(&m_comment);
}

// close runs first, so the worker has joined before the Ogg and Theora states it reads are
// cleared; m_stream is cleared only if readHeaders adopted a stream.
CTheora::~CTheora() {
  close();
  if (m_setup) th_setup_free(m_setup);
  th_comment_clear(&m_comment);
  th_info_clear(&m_info);
  if (m_streamReady) ogg_stream_clear(&m_stream);
  ogg_sync_clear(&m_sync);
}

// Returns false on success and true on failure, with the reason in m_error;
// CVideoTags::openLayerVideo tests !open(...) for success.
bool CTheora::open(std::shared_ptr<ISurface> target, std::shared_ptr<CFile> file, bool loop) {
  m_surface = std::move(target);
  if (!m_surface) {
    m_error = "no surface";
    return true;
  }
  if (!openStream(file, loop)) return true;
  // A nonzero result from createPixels is taken as failure; close stops the worker that openStream
  // started.
  if (m_surface->createPixels(static_cast<int>(m_info.pic_width), static_cast<int>(m_info.pic_height),
                              ISurface::FORMAT_ARGB, 0)) {
    m_error = "picture size out of range";
    close();
    return true;
  }
  // If no matching mask is found, m_maskVideo stays null and every pixel gets alpha 255.
  openMaskVideo();
  // The first picture is in the surface before the layer is drawn for the first time.
  std::unique_lock<std::mutex> lock(m_mutex);
  // After openStream, m_decoded is -1 and m_requested is 0, so this blocks until the worker has
  // decoded frame 0 or has run out of packets.
  waitForWorker(lock);
  if (!m_newFrame) {
    lock.unlock();
    m_error = "no frame could be decoded";
    close();
    return true;
  }
  // The mask is brought to the same frame index before converting, so the alpha matches the
  // picture; requestUpTo takes the mask's own mutex, not the lock passed in.
  if (m_maskVideo) m_maskVideo->requestUpTo(lock, m_decoded);
  convertPicture();
  return false;
}

bool CTheora::openStream(std::shared_ptr<CFile> file, bool loop) {
  m_file = std::move(file);
  m_loop = loop;
  if (!m_file || !m_file->isOpen()) {
    m_error = "no file";
    return false;
  }
  m_file->seek(0, 0);
  if (!readHeaders()) return false;
  // A zero frame rate, an empty picture or the reserved pixel format is refused before any
  // division or allocation uses it.
  if (m_info.fps_numerator == 0 || m_info.fps_denominator == 0 || m_info.pic_width == 0 ||
      m_info.pic_height == 0 || m_info.pixel_fmt == TH_PF_RSVD) {
    m_error = "the Theora header is out of range";
    return false;
  }
  // Example: 30000/1001 gives 29.97 fps, so m_duration is about 33.37 ms and m_fpsCeiling is 30.
  const double fps = static_cast<double>(m_info.fps_numerator) / m_info.fps_denominator;
  if (fps < 0.01 || fps > 1000) {
    m_error = "frame rate out of range";
    return false;
  }
  m_duration = 1000.0 / fps;
  m_fpsCeiling = static_cast<int>(std::ceil(fps));
  m_decoder = th_decode_alloc(&m_info, m_setup);
  if (!m_decoder) {
    m_error = "the Theora decoder refused the headers";
    return false;
  }
  // m_decoded -1 with m_requested 0 means frame 0 is wanted at once; m_catchUp true makes decoding
  // start at a keyframe.
  m_decoded = -1;
  m_requested = 0;
  m_started = false;
  m_finished = false;
  m_newFrame = false;
  m_closing = false;
  m_catchUp = true;
  m_open = true;
  // The thread starts last, so every shared field is set before the worker reads it.
  m_worker = std::thread([this] { workerLoop(); });
  return true;
}

// Example: "dir/op.ogv" looks for "dir/op_m.ogv"; a name whose only dot lies in a directory, as in
// "a.b/op", gets no mask.
void CTheora::openMaskVideo() {
  const std::string& name = m_file->name();
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
  auto maskFile = m_file->clone(false);
  // A zero result from open is taken as success.
  if (!maskFile || maskFile->open((name.substr(0, dot) + "_m" + name.substr(dot)).c_str())) return;
  auto mask = std::make_unique<CTheora>(m_clock);
  // A mask with a different picture size is dropped; destroying the unique_ptr runs its
  // destructor, which joins its worker.
  if (!mask->openStream(maskFile, m_loop) || mask->m_info.pic_width != m_info.pic_width ||
      mask->m_info.pic_height != m_info.pic_height)
    return;
  m_maskVideo = std::move(mask);
}

// Returns false when the sync layer gives no buffer or the read yields no bytes, which is how the
// end of the file reaches readHeaders and nextPacket.
bool CTheora::readChunk(int size) {
  char* buffer = ogg_sync_buffer(&m_sync, size);
  if (!buffer) return false;
  const int got = m_file->read(buffer, static_cast<unsigned>(size));
  if (got <= 0) return false;
  ogg_sync_wrote(&m_sync, got);
  return true;
}

bool CTheora::readHeaders() {
  ogg_page page;
  ogg_packet packet;
  for (;;) {
    if (ogg_sync_pageout(&m_sync, &page) != 1) {
      if (!readChunk(kHeaderChunk)) {
        m_error = m_streamReady ? "the file ends inside the Theora headers or before the first frame"
                                : "no Theora stream";
        return false;
      }
      continue;
    }
    // Only the first stream whose first packet th_decode_headerin accepts is adopted; later start
    // pages are ignored.
    if (ogg_page_bos(&page)) {
      if (m_streamReady) continue;
      ogg_stream_state candidate;
      ogg_stream_init(&candidate, ogg_page_serialno(&page));
      ogg_stream_pagein(&candidate, &page);
      if (ogg_stream_packetpeek(&candidate, &packet) == 1 &&
          th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) > 0) {
        ogg_stream_packetout(&candidate, &packet);
        // candidate is not cleared after this copy, so m_stream takes over its buffers and the
        // destructor frees them.
        m_stream = candidate;
        m_streamReady = true;
      } else {
        ogg_stream_clear(&candidate);
      }
      continue;
    }
    // A non-start page before any Theora start page means the file opens with no Theora stream.
    if (!m_streamReady) {
      m_error = "no Theora stream";
      return false;
    }
    ogg_stream_pagein(&m_stream, &page);  // pages of other streams are refused here
    for (;;) {
      // The packet is peeked, not taken, so the first frame packet stays queued for the worker.
      const int got = ogg_stream_packetpeek(&m_stream, &packet);
      if (got == 0) break;
      if (got < 0) continue;  // a gap: the next packet follows
      const int header = th_decode_headerin(&m_info, &m_comment, &m_setup, &packet);
      if (header == 0) return true;  // the first frame: left in the stream for the worker
      if (header < 0) {
        m_error = "damaged Theora headers";
        return false;
      }
      ogg_stream_packetout(&m_stream, &packet);
    }
  }
}

// Loops until a frame packet is found; returns false only when readChunk fails, at the end of the
// file or on a read error.
bool CTheora::nextPacket(ogg_packet& packet) {
  ogg_page page;
  for (;;) {
    const int got = ogg_stream_packetout(&m_stream, &packet);
    if (got == 1) {
      // Header packets come again after a rewind.
      if (packet.bytes > 0 && (packet.packet[0] & 0x80) != 0) continue;
      return true;
    }
    if (got < 0) continue;
    while (ogg_sync_pageout(&m_sync, &page) != 1)
      if (!readChunk(kStreamChunk)) return false;
    ogg_stream_pagein(&m_stream, &page);
  }
}

// Refuses unless a frame was counted since the last rewind; seek must return 0. Resetting both Ogg
// layers drops partial data from the end of the file.
bool CTheora::rewind() {
  if (!m_countedSinceRewind || m_file->seek(0, 0) != 0) return false;
  m_countedSinceRewind = false;
  ogg_sync_reset(&m_sync);
  ogg_stream_reset(&m_stream);
  return true;
}

void CTheora::workerLoop() {
  ogg_packet packet;
  for (;;) {
    // The packet is read without the lock, since the file and the Ogg states are touched only by
    // the worker once it runs, so one packet is always ready before the wait.
    const bool more = nextPacket(packet) || (m_loop && rewind() && nextPacket(packet));
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!more) {
      m_finished = true;
      m_wake.notify_all();
      return;
    }
    // The worker sleeps until the main thread asks past m_decoded or close sets m_closing.
    m_wake.wait(lock, [this] { return m_closing || m_decoded < m_requested; });
    if (m_closing) return;
    decodePacket(packet);
    m_wake.notify_all();
  }
}

void CTheora::decodePacket(ogg_packet& packet) {
  // Example: m_requested 5 and m_decoded 2 is a gap of 3, so non-keyframes are counted but not
  // decoded until a keyframe decodes.
  if (m_requested - m_decoded >= 2) m_catchUp = true;
  const bool keyframe = th_packet_iskeyframe(&packet) == 1;
  if (m_catchUp && !keyframe) {
    ++m_decoded;  // dropped on the way to the next keyframe
    m_countedSinceRewind = true;
    return;
  }
  const int result = th_decode_packetin(m_decoder, &packet, nullptr);
  // A refused packet leaves m_decoded unchanged, so the next packet stands for the same frame
  // index.
  if (result != 0 && result != TH_DUPFRAME) return;  // refused: not a frame
  // TH_DUPFRAME counts as a frame but sets no m_newFrame, because the picture is unchanged.
  if (result == 0) {
    m_newFrame = true;
    if (keyframe) m_catchUp = false;
  }
  ++m_decoded;
  m_countedSinceRewind = true;
}

void CTheora::waitForWorker(std::unique_lock<std::mutex>& lock) {
  m_wake.wait(lock, [this] { return m_decoded >= m_requested || m_finished; });
}

void CTheora::requestUpTo(std::unique_lock<std::mutex>&, long long index) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // m_requested only grows; a smaller index just waits.
  if (m_requested < index) {
    m_requested = index;
    m_wake.notify_all();
  }
  waitForWorker(lock);
}

// The lock is needed because the worker reads m_requested.
long long CTheora::framesRequested() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requested;
}

bool CTheora::isPlaying() const {
  return m_open && !m_endReported;
}

// The first call fixes the start time. Example: with m_duration 40 and 130 ms elapsed, target is
// 3. The unsigned subtraction stays correct across clock wraparound.
void CTheora::update() {
  if (!m_open || m_endReported) return;
  const std::uint32_t now = m_clock();
  if (!m_started) {
    m_started = true;
    m_start = now;
  }
  const long long target = static_cast<long long>(std::floor((now - m_start) / m_duration));
  std::unique_lock<std::mutex> lock(m_mutex);
  waitForWorker(lock);
  if (m_newFrame && m_decoded <= target) {
    if (m_maskVideo) m_maskVideo->requestUpTo(lock, m_decoded);
    convertPicture();
  }
  if (m_newFrame) return;  // the next picture waits for its time
  if (m_finished) {
    // The last frame has its full time on screen before the end is reported.
    if (target > m_decoded) {
      // The lock is released because close locks m_mutex again and joins the worker. Example: last
      // frame 9 at 40 ms ends once target reaches 10, 400 ms after the start.
      lock.unlock();
      finish();
    }
    return;
  }
  // Example: duration 40, margin 100, decoded 5, target 10 gives lag 5 and 200 ms > 100, so frames
  // is 1 + min(30, 5) = 6 and the gap of 6 puts decodePacket into catch-up. The default margin of
  // -1 turns this off.
  long long frames = 1;
  const long long lag = target - m_decoded;
  if (lag > 0 && m_delayMargin >= 0 && lag * m_duration > m_delayMargin)
    frames += std::min<long long>(m_fpsCeiling, lag);
  m_requested = m_decoded + frames;
  m_wake.notify_all();
}

// m_endReported is set first, so isPlaying is already false inside the handler.
void CTheora::finish() {
  m_endReported = true;
  close();
  if (m_finishHandler) m_finishHandler();
}

// Called with m_mutex held. If the decoder gives no picture, nothing changes and m_newFrame stays
// set. Each success bumps m_serial, which CVideoImage watches.
void CTheora::convertPicture() {
  th_ycbcr_buffer picture;
  if (th_decode_ycbcr_out(m_decoder, picture) != 0) return;
  m_newFrame = false;
  m_shown = m_decoded;
  ++m_serial;

  std::unique_lock<std::mutex> maskLock;
  th_ycbcr_buffer mask;
  bool haveMask = false;
  if (m_maskVideo) {
    // Held until the function returns, so the mask's worker cannot decode over the plane being
    // read; the lock order is always this video's mutex, then the mask's.
    maskLock = std::unique_lock<std::mutex>(m_maskVideo->m_mutex);
    haveMask = m_maskVideo->m_decoder && th_decode_ycbcr_out(m_maskVideo->m_decoder, mask) == 0;
  }

  const TColourTables& tables = colourTables();
  // Chroma planes are decimated by the pixel format; the picture sits at (pic_x, pic_y)
  // inside the coded frame, and each plane is read from that offset.
  const int xShift = m_info.pixel_fmt == TH_PF_444 ? 0 : 1;
  const int yShift = m_info.pixel_fmt == TH_PF_420 ? 1 : 0;
  const int width = static_cast<int>(m_info.pic_width);
  const int height = static_cast<int>(m_info.pic_height);
  const int offsetX = static_cast<int>(m_info.pic_x);
  const int offsetY = static_cast<int>(m_info.pic_y);
  CSurfaceLock surfaceLock(*m_surface);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = m_surface->getRow(y);
    if (!out) break;
    const int lumaY = y + offsetY;
    // Example: in 4:2:0, luma pixel (5, 3) with zero offsets reads chroma (2, 1).
    const int chromaY = lumaY >> yShift;
    const std::uint8_t* luma = picture[0].data + static_cast<std::ptrdiff_t>(lumaY) * picture[0].stride;
    const std::uint8_t* cb = picture[1].data + static_cast<std::ptrdiff_t>(chromaY) * picture[1].stride;
    const std::uint8_t* cr = picture[2].data + static_cast<std::ptrdiff_t>(chromaY) * picture[2].stride;
    // The mask's luma is range-expanded: Y' 16 gives alpha 0 and Y' 235 gives 255.
    const std::uint8_t* alpha =
        haveMask ? mask[0].data + static_cast<std::ptrdiff_t>(lumaY) * mask[0].stride + offsetX : nullptr;
    for (int x = 0; x < width; ++x) {
      const int chromaX = (x + offsetX) >> xShift;
      const int l = tables.luma[luma[x + offsetX]];
      const int u = cb[chromaX];
      const int v = cr[chromaX];
      // Example: Y' 235 with Cb and Cr at 128 gives 255 for B, G and R.
      out[0] = tables.fixedToByte(l + tables.blueFromCb[u]);
      out[1] = tables.fixedToByte(l + tables.greenFromCb[u] + tables.greenFromCr[v]);
      out[2] = tables.fixedToByte(l + tables.redFromCr[v]);
      out[3] = alpha ? tables.fixedToByte(tables.luma[alpha[x]]) : 255;
      out += 4;
    }
  }
  m_surface->extendEdges();
}

// The mask is closed first. m_closing is set under the lock, so the worker's wait predicate sees
// it. Repeated calls do nothing more, since join is guarded and m_decoder is nulled.
void CTheora::close() {
  if (m_maskVideo) m_maskVideo->close();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_decoder) {
    th_decode_free(m_decoder);
    m_decoder = nullptr;
  }
  m_open = false;
}

}  // namespace velmora
