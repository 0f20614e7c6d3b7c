// CMja: the engine's motion-JPEG video (".mja"): a header ("MJA", a flags byte, frames
// per second) and then frames until the end of the file, each a length-prefixed JPEG
// colour image and, with flag bit 0, a length-prefixed JPEG mask whose brightness is the
// frame's alpha. open reads the frame table once (seeking over the images) and keeps
// only complete frames; frames are decoded on the main thread when their time comes.
#pragma once

#include <cstdint>
#include <vector>

#include "render/CJpg.h"
#include "video/IVideoLayer.h"

namespace velmora {

class CMja : public IVideoLayer {
 public:
  explicit CMja(Clock clock);

  bool open(std::shared_ptr<ISurface> target, std::shared_ptr<CFile> file, bool loop) override;
  void update() override;
  bool isPlaying() const override { return m_duration != 0; }
  void setDelayMargin(int) override {}
  void setFinishHandler(std::function<void()> handler) override { m_finishHandler = std::move(handler); }
  std::uint64_t pictureSerial() const override { return m_serial; }
  long long shownFrame() const override { return m_shown; }
  const std::string& error() const override { return m_error; }

  int frameCount() const { return static_cast<int>(m_frames.size()); }
  bool hasMask() const { return (m_flags & 1) != 0; }

 private:
  struct TFrame {
    std::uint32_t offset = 0;  // of the colour image
    std::uint32_t colourSize = 0;
    std::uint32_t maskSize = 0;  // its mask image follows the colour image's size field
  };

  bool readFrameTable(std::uint32_t fileSize);
  // Decodes frame index into the surface; false (and error()) when it cannot.
  bool showFrame(int index);
  bool readAt(std::uint32_t offset, std::vector<std::uint8_t>& buffer, std::uint32_t size);

  Clock m_clock;
  CJpg m_jpg;
  std::shared_ptr<ISurface> m_surface;
  std::shared_ptr<CFile> m_file;
  std::uint8_t m_flags = 0;
  std::vector<TFrame> m_frames;
  bool m_loop = false;
  std::function<void()> m_finishHandler;
  std::uint32_t m_start = 0;
  bool m_started = false;
  double m_duration = 0;  // ms a frame; 0: stopped
  std::vector<std::uint8_t> m_colour;
  std::vector<std::uint8_t> m_mask;
  long long m_shown = -1;
  long long m_attempted = -1;  // the frame last decoded or tried
  std::uint64_t m_serial = 0;
  std::string m_error;
};

}  // namespace velmora
