// CMoviePlayer: the full-window movie, decoded with FFmpeg (any container and codec it
// knows) from the engine's file object, on the main thread. Each update shows the latest
// frame whose presentation time has come, scaled into the picture (the game screen's
// size) with its aspect ratio kept and black bars around it. The end is reported once,
// when the last frame's time has run out.
#pragma once

#include <memory>
#include <string>

#include "video/IVideoLayer.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace velmora {

class CMoviePlayer : public IVideoLayer {
 public:
  CMoviePlayer(Clock clock, int width, int height);
  ~CMoviePlayer() override;
  CMoviePlayer(const CMoviePlayer&) = delete;
  CMoviePlayer& operator=(const CMoviePlayer&) = delete;

  bool open(std::shared_ptr<ISurface> target, std::shared_ptr<CFile> file, bool loop) override;
  void update() override;
  bool isPlaying() const override { return m_playing; }
  void setDelayMargin(int) override {}
  void setFinishHandler(std::function<void()> handler) override { m_finishHandler = std::move(handler); }
  std::uint64_t pictureSerial() const override { return m_serial; }
  long long shownFrame() const override { return m_shown; }
  const std::string& error() const override { return m_error; }

 private:
  bool fail(const std::string& what, int code);
  // Decodes the next frame into m_next; false at the end of the stream or on an error.
  bool decodeNext();
  double frameTime(const AVFrame& frame) const;  // ms from the stream's start
  bool showFrame();
  void close();

  Clock m_clock;
  int m_width;
  int m_height;
  std::shared_ptr<ISurface> m_surface;
  std::shared_ptr<CFile> m_file;
  std::function<void()> m_finishHandler;
  AVIOContext* m_io = nullptr;
  AVFormatContext* m_format = nullptr;
  AVCodecContext* m_codec = nullptr;
  AVFrame* m_frame = nullptr;  // the frame shown
  AVFrame* m_next = nullptr;   // the next one, decoded ahead
  AVPacket* m_packet = nullptr;
  SwsContext* m_scaler = nullptr;
  int m_stream = -1;
  double m_timeBase = 0;  // ms a pts unit
  double m_frameDuration = 40;
  long long m_startPts = 0;
  bool m_pending = false;  // m_next holds a decoded frame
  bool m_flushed = false;  // the file is read; the decoder gives out what it holds
  bool m_drained = false;  // no frame will come
  double m_lastTime = 0;
  std::uint32_t m_start = 0;
  bool m_started = false;
  bool m_playing = false;
  long long m_shown = -1;
  long long m_decodedFrames = 0;
  std::uint64_t m_serial = 0;
  std::string m_error;
};

}  // namespace velmora
