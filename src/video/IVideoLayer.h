// IVideoLayer: a video decoded by the engine frame by frame into a surface that a layer
// shows. Time comes from the clock the video is built with (the engine's frame time, so
// a headless run on the fixed frame clock shows the same picture at the same frame).
// Frame k is shown from k x duration to (k + 1) x duration after the first update; a
// looping video goes back to frame 0 after the last one, a non-looping one keeps its last
// frame and calls its finish handler once, in the first update after that frame's time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

class CFile;
class ISurface;

class IVideoLayer {
 public:
  using Clock = std::function<std::uint32_t()>;

  virtual ~IVideoLayer() = default;
  // Reads the headers, sizes target and shows the first frame; true on failure, with the
  // reason in error().
  virtual bool open(std::shared_ptr<ISurface> target, std::shared_ptr<CFile> file, bool loop) = 0;
  // Advances to the clock and writes the current frame into the surface.
  virtual void update() = 0;
  virtual bool isPlaying() const = 0;
  // Milliseconds of lateness tolerated before frames are skipped; negative never skips.
  virtual void setDelayMargin(int milliseconds) = 0;
  virtual void setFinishHandler(std::function<void()> handler) = 0;

  // Counts the pictures written into the surface, so that layers showing it know when to
  // draw again.
  virtual std::uint64_t pictureSerial() const = 0;
  // The index of the frame in the surface (counting on across loops for streams).
  virtual long long shownFrame() const = 0;
  // Why open failed, or what went wrong while playing (empty: nothing).
  virtual const std::string& error() const = 0;
};

}  // namespace velmora
