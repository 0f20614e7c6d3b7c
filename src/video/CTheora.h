// CTheora: an Ogg Theora video (libtheora, libogg). open reads the headers of the first
// Theora stream (other streams are left alone) and starts a worker thread that decodes
// one packet each time the main thread asks for the next frame, so the next picture is
// decoded while the current one is shown. update converts the decoder's picture into the
// surface (B, G, R, A) when its time has come, and asks for the frame after it. A
// companion "NAME_m.EXT" beside the video is decoded in step with it and its brightness
// becomes the alpha. The decoder's picture is touched only under m_mutex.
#pragma once

#include <theora/theoradec.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "video/IVideoLayer.h"

namespace velmora {

class CTheora : public IVideoLayer {
 public:
  explicit CTheora(Clock clock);
  ~CTheora() override;
  CTheora(const CTheora&) = delete;
  CTheora& operator=(const CTheora&) = delete;

  bool open(std::shared_ptr<ISurface> target, std::shared_ptr<CFile> file, bool loop) override;
  void update() override;
  bool isPlaying() const override;
  void setDelayMargin(int milliseconds) override { m_delayMargin = milliseconds; }
  void setFinishHandler(std::function<void()> handler) override { m_finishHandler = std::move(handler); }
  std::uint64_t pictureSerial() const override { return m_serial; }
  long long shownFrame() const override { return m_shown; }
  const std::string& error() const override { return m_error; }
  // Stops the worker and frees the decoder.
  void close();

  bool hasMaskVideo() const { return m_maskVideo != nullptr; }
  double frameDuration() const { return m_duration; }
  // Frames asked of the worker so far (the index of the next picture wanted).
  long long framesRequested();

 private:
  bool openStream(std::shared_ptr<CFile> file, bool loop);
  void openMaskVideo();
  bool readHeaders();
  bool readChunk(int size);
  bool nextPacket(ogg_packet& packet);
  bool rewind();
  void workerLoop();
  void decodePacket(ogg_packet& packet);
  // Waits (under lock) until the worker holds the requested frame or has finished.
  void waitForWorker(std::unique_lock<std::mutex>& lock);
  // Asks the worker for frames up to index; the mask video follows.
  void requestUpTo(std::unique_lock<std::mutex>& lock, long long index);
  void convertPicture();
  void finish();

  Clock m_clock;
  std::shared_ptr<ISurface> m_surface;
  std::shared_ptr<CFile> m_file;
  bool m_loop = false;
  std::function<void()> m_finishHandler;
  std::unique_ptr<CTheora> m_maskVideo;

  ogg_sync_state m_sync{};
  ogg_stream_state m_stream{};
  bool m_streamReady = false;
  th_info m_info{};
  th_comment m_comment{};
  th_setup_info* m_setup = nullptr;
  th_dec_ctx* m_decoder = nullptr;

  double m_duration = 0;
  int m_fpsCeiling = 1;
  int m_delayMargin = -1;
  std::uint32_t m_start = 0;
  bool m_started = false;
  bool m_open = false;
  bool m_endReported = false;
  long long m_shown = -1;
  std::uint64_t m_serial = 0;
  std::string m_error;

  // Shared with the worker.
  std::mutex m_mutex;
  std::condition_variable m_wake;
  long long m_decoded = -1;
  long long m_requested = 0;
  bool m_newFrame = false;
  bool m_finished = false;
  bool m_closing = false;
  bool m_catchUp = true;
  std::thread m_worker;
  // Worker only: whether a frame was counted since the last rewind (a looping file
  // without one would rewind for ever).
  bool m_countedSinceRewind = false;
};

}  // namespace velmora
