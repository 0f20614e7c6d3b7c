// CMoviePlayer: FFmpeg over the engine's file object (a custom I/O context), frame
// timing by presentation time, scaling with libswscale into the letterboxed picture.
#include "video/CMoviePlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

#include "file/CFile.h"
#include "render/CSurfaceLock.h"
#include "render/ISurface.h"

namespace velmora {

namespace {

// The size of the read buffer handed to FFmpeg's I/O context.
constexpr int kIoBufferSize = 65536;

// A read of 0 or fewer bytes is reported as AVERROR_EOF, the end of the stream.
int readFile(void* opaque, std::uint8_t* buffer, int size) {
  const int got = static_cast<CFile*>(opaque)->read(buffer, static_cast<unsigned>(size));
  return got > 0 ? got : AVERROR_EOF;
}

// AVSEEK_SIZE asks for the total size. Otherwise whence maps to the file's origins 0, 1 and 2, and
// the new position is returned. An offset outside int range, or a failed seek, gives -1.
std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
  CFile& file = *static_cast<CFile*>(opaque);
  if (whence == AVSEEK_SIZE) return file.size();
  whence &= ~AVSEEK_FORCE;
  const int origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2;
  if (offset < INT32_MIN || offset > INT32_MAX || file.seek(static_cast<int>(offset), origin) != 0) return -1;
  return file.tell();
}

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof(text));
  return text;
}

}  // namespace

CMoviePlayer::CMoviePlayer(Clock clock, int width, int height)
    : m_clock(std::move(clock)), m_width(std::max(1, width)), m_height(std::max(1, height)) {}

CMoviePlayer::~CMoviePlayer() {
  // The FFmpeg objects are freed here, including after a failed open.
  close();
}

bool CMoviePlayer::fail(const std::string& what, int code) {
  // m_error is set before close, which does not touch it, and the result is always true, so open
  // can return fail(...) directly. Only a negative code appends FFmpeg's text.
  m_error = code < 0 ? what + ": " + errorText(code) : what;
  close();
  return true;
}

// The loop argument is ignored: a movie plays once.
bool CMoviePlayer::open(std::shared_ptr<ISurface> target, std::shared_ptr<CFile> file, bool) {
  m_surface = std::move(target);
  m_file = std::move(file);
  if (!m_surface || !m_file || !m_file->isOpen()) return fail("no file", 0);
  // Rewinding makes the format probe start at byte 0.
  m_file->seek(0, 0);
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
  // Write flag 0 makes the context read-only. The opaque pointer is the raw file object, which
  // m_file keeps alive.
  m_io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, m_file.get(), readFile, nullptr, seekFile)
                : nullptr;
  if (!m_io) {
    // A buffer the context did not take is freed here; av_free accepts null.
    av_free(buffer);
    return fail("out of memory", 0);
  }
  m_format = avformat_alloc_context();
  if (!m_format) return fail("out of memory", 0);
  m_format->pb = m_io;
  // With the custom I/O flag, avformat_close_input leaves pb alone, and close frees m_io itself.
  m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
  int result = avformat_open_input(&m_format, nullptr, nullptr, nullptr);
  // On failure avformat_open_input frees the context and sets m_format to null.
  if (result < 0) return fail("unknown format", result);
  result = avformat_find_stream_info(m_format, nullptr);
  if (result < 0) return fail("no stream information", result);
  const AVCodec* decoder = nullptr;
  m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  // A negative stream result is an FFmpeg error code and gets its text. A missing decoder with a
  // valid stream gives the plain message.
  if (m_stream < 0 || !decoder) return fail("no video stream that can be decoded", m_stream);
  AVStream* stream = m_format->streams[m_stream];
  m_codec = avcodec_alloc_context3(decoder);
  if (!m_codec) return fail("out of memory", 0);
  result = avcodec_parameters_to_context(m_codec, stream->codecpar);
  if (result >= 0) result = avcodec_open2(m_codec, decoder, nullptr);
  if (result < 0) return fail("the decoder refused the stream", result);
  // Milliseconds per timestamp tick; for example, a time base of 1/90000 gives about 0.0111.
  m_timeBase = 1000.0 * av_q2d(stream->time_base);
  const AVRational rate = av_guess_frame_rate(m_format, stream, nullptr);
  // For example, 30000/1001 gives about 33.37 ms. Without a usable rate, the frame duration keeps
  // its initial value.
  if (rate.num > 0 && rate.den > 0) m_frameDuration = 1000.0 * rate.den / rate.num;
  // The start time is subtracted from every timestamp, so the first frame falls at 0 ms.
  m_startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  m_frame = av_frame_alloc();
  m_next = av_frame_alloc();
  m_packet = av_packet_alloc();
  if (!m_frame || !m_next || !m_packet) return fail("out of memory", 0);
  // createPixels returns true on failure. The picture keeps the constructor's size, whatever the
  // movie's size.
  if (m_surface->createPixels(m_width, m_height, ISurface::FORMAT_RGB, 0)) return fail("picture size", 0);
  // The bars outside the fitted picture stay opaque black.
  m_surface->fill(0xFF000000u);
  if (!decodeNext()) return fail(m_error.empty() ? "no frame could be decoded" : m_error, 0);
  // m_next is left empty here, which is what m_pending being false means.
  av_frame_move_ref(m_frame, m_next);
  m_pending = false;
  if (!showFrame()) return fail(m_error, 0);
  m_playing = true;
  return false;
}

// Feeds packets to the decoder until it gives a frame into m_next; that returns true and marks it
// pending. It returns false when no frame can come now or ever.
bool CMoviePlayer::decodeNext() {
  for (;;) {
    const int received = avcodec_receive_frame(m_codec, m_next);
    if (received == 0) {
      m_pending = true;
      ++m_decodedFrames;
      return true;
    }
    if (received == AVERROR_EOF) {
      m_drained = true;
      return false;
    }
    if (received != AVERROR(EAGAIN)) {
      // A decoder that cannot go on ends the movie as its end would.
      m_error = "decoding failed: " + errorText(received);
      m_drained = true;
      return false;
    }
    // Once the decoder has been flushed, EAGAIN means nothing more can come.
    if (m_flushed) return false;
    const int read = av_read_frame(m_format, m_packet);
    if (read < 0) {
      // The end of the file (or damage past repair): the decoder gives out what it holds.
      m_flushed = true;
      // A null packet puts the decoder into draining: it hands out the frames it holds, then
      // AVERROR_EOF.
      avcodec_send_packet(m_codec, nullptr);
      continue;
    }
    // Packets of other streams, such as audio, are discarded.
    if (m_packet->stream_index == m_stream) {
      const int sent = avcodec_send_packet(m_codec, m_packet);
      // A damaged packet is dropped; the decoder goes on with the next one.
      (void)sent;
    }
    av_packet_unref(m_packet);
  }
}

// Returns milliseconds since the stream's start. Without a timestamp, the n-th decoded frame,
// counting from 1, gets n - 1 frame durations.
double CMoviePlayer::frameTime(const AVFrame& frame) const {
  const std::int64_t pts = frame.best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) return static_cast<double>(m_decodedFrames - 1) * m_frameDuration;
  return static_cast<double>(pts - m_startPts) * m_timeBase;
}

bool CMoviePlayer::showFrame() {
  const int sourceWidth = m_frame->width;
  const int sourceHeight = m_frame->height;
  if (sourceWidth <= 0 || sourceHeight <= 0) {
    m_error = "empty frame";
    return false;
  }
  // The largest picture of the movie's aspect ratio that fits, centred.
  const double scale =
      std::min(static_cast<double>(m_width) / sourceWidth, static_cast<double>(m_height) / sourceHeight);
  const int width = std::max(1, static_cast<int>(std::lround(sourceWidth * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(sourceHeight * scale)));
  // The cached context is reused while the sizes and formats stay the same; otherwise it is
  // replaced.
  m_scaler =
      sws_getCachedContext(m_scaler, sourceWidth, sourceHeight, static_cast<AVPixelFormat>(m_frame->format),
                           width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m_scaler) {
    m_error = "no conversion for the frame's pixel format";
    return false;
  }
  const int left = (m_width - width) / 2;
  const int top = (m_height - height) / 2;
  CSurfaceLock lock(*m_surface);
  std::uint8_t* first = m_surface->getRow(top);
  if (!first) return false;
  // A single packed plane, 4 bytes a pixel at the surface pitch, starts at the top-left of the
  // centred rectangle.
  std::uint8_t* planes[4] = {first + left * 4, nullptr, nullptr, nullptr};
  int strides[4] = {m_surface->getPitch(), 0, 0, 0};
  sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, sourceHeight, planes, strides);
  // BGRA from a format without alpha leaves it 255; an alpha channel is made opaque.
  for (int y = top; y < top + height; ++y) {
    std::uint8_t* row = m_surface->getRow(y) + left * 4;
    for (int x = 0; x < width; ++x) row[x * 4 + 3] = 255;
  }
  m_lastTime = frameTime(*m_frame);
  // The frame number is estimated from time. For example, 1001 ms at 33.37 ms a frame gives 30.
  m_shown = std::llround(m_lastTime / m_frameDuration);
  ++m_serial;
  return true;
}

void CMoviePlayer::update() {
  if (!m_playing) return;
  const std::uint32_t now = m_clock();
  if (!m_started) {
    m_started = true;
    m_start = now;
  }
  const double elapsed = now - m_start;
  // Frames whose time has come replace one another; only the latest is converted.
  bool due = false;
  // Decoding runs one frame ahead: the first frame not yet due stays pending in m_next for a later
  // update.
  for (;;) {
    if (!m_pending && !decodeNext()) break;
    if (frameTime(*m_next) > elapsed) break;
    av_frame_unref(m_frame);
    av_frame_move_ref(m_frame, m_next);
    m_pending = false;
    due = true;
  }
  if (due) showFrame();  // a frame that cannot be converted leaves the last picture
  // The movie ends when nothing is pending, the decoder is drained and the last frame has had its
  // full duration. For example, at 9966 ms plus 33.37 ms, it ends from 9999.4 ms on.
  if (!m_pending && m_drained && elapsed >= m_lastTime + m_frameDuration) {
    m_playing = false;
    if (m_finishHandler) m_finishHandler();
  }
}

// FFmpeg's free functions used here null their pointers, so a second close (the destructor after
// fail) frees nothing twice.
void CMoviePlayer::close() {
  m_playing = false;
  if (m_scaler) sws_freeContext(m_scaler);
  m_scaler = nullptr;
  av_packet_free(&m_packet);
  av_frame_free(&m_frame);
  av_frame_free(&m_next);
  avcodec_free_context(&m_codec);
  if (m_format) avformat_close_input(&m_format);
  if (m_io) {
    // The I/O buffer may have been replaced inside FFmpeg since open, so the one the context holds
    // now is freed.
    av_freep(&m_io->buffer);
    avio_context_free(&m_io);
  }
}

}  // namespace velmora
