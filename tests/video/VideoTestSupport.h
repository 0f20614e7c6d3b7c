// Helpers of the video tests: colour-coded test videos made in memory (".mja" frames
// through libjpeg, Ogg Theora through libtheora's encoder), a temporary folder, and
// colour checks on surfaces. Every frame of a test video is one flat colour, so a frame
// is recognised by its colour after lossy coding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "file/CFile.h"
#include "render/ISurface.h"

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

struct TRgb {
  int r, g, b;
};

inline const TRgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

// A JPEG of width x height in one colour (grey when grey is set: the colour's red).
Bytes makeJpeg(int width, int height, TRgb colour, bool grey = false);

// An ".mja" file: header then each frame (and its mask, when masks is not empty).
Bytes makeMja(int fps, const std::vector<Bytes>& frames, const std::vector<Bytes>& masks = {});

struct TTheoraSpec {
  int width = 32;
  int height = 16;
  int fps = 10;
  // Where the picture sits inside the coded frame; the rest of the frame is padding.
  int pictureX = 0;
  int pictureY = 0;
  TRgb padding{0, 255, 0};
  int keyframeEvery = 1;
};

// An Ogg Theora file with one frame per colour.
Bytes makeTheora(const TTheoraSpec& spec, const std::vector<TRgb>& frames);

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  std::string write(const std::string& name, const Bytes& bytes) const;
  std::string path(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

std::shared_ptr<CFile> openFile(const std::string& path);

// The pixel at (x, y) as colour plus alpha.
struct TPixel {
  int r, g, b, a;
};
TPixel pixelAt(ISurface& surface, int x, int y);
// Whether the pixel is within tolerance of colour in every channel.
bool near(const TPixel& pixel, TRgb colour, int tolerance = 10);

}  // namespace velmora::test
