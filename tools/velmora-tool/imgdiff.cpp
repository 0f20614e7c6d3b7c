// "imgdiff": compares two PNG pictures pixel by pixel (a game's -screenshot against a
// reference picture). They match when they have the same size and no channel of any
// pixel differs by more than the tolerance. Exit status 0 when they match, 1 when they
// differ, 2 on wrong usage or an unreadable picture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ToolCommand.h"
#include "core/TPoint.h"
#include "render/CPng.h"
#include "render/CSurface.h"

namespace velmora::tool {
namespace {

bool loadPicture(const std::string& path, CSurface& picture) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return true;
  return bytes.empty() || CPng::decodeMemory(picture, bytes.data(), bytes.size());
}

// The four channels of a pixel; a picture without alpha is opaque.
std::uint32_t argbAt(CSurface& picture, int x, int y) {
  const std::uint32_t value = picture.getPixel(TPoint<int>(x, y));
  if (picture.getFormat() == ISurface::FORMAT_GREY) return 0xFF000000u | value * 0x010101u;
  return picture.getFormat() == ISurface::FORMAT_RGB ? value | 0xFF000000u : value;
}

int largestChannelDifference(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift < 32; shift += 8)
    largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return largest;
}

int runImgdiff(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "velmora-tool imgdiff: usage: imgdiff ACTUAL.png EXPECTED.png [TOLERANCE]\n");
    return 2;
  }
  const int tolerance = args.size() == 3 ? std::atoi(args[2].c_str()) : 0;
  CSurface actual, expected;
  for (const auto& [path, picture] : {std::pair{&args[0], &actual}, std::pair{&args[1], &expected}}) {
    if (loadPicture(*path, *picture)) {
      std::fprintf(stderr, "velmora-tool imgdiff: %s is not a readable PNG picture\n", path->c_str());
      return 2;
    }
  }
  if (actual.getWidth() != expected.getWidth() || actual.getHeight() != expected.getHeight()) {
    std::printf("sizes differ: %dx%d, expected %dx%d\n", actual.getWidth(), actual.getHeight(),
                expected.getWidth(), expected.getHeight());
    return 1;
  }
  long differing = 0;
  int largest = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.getHeight(); ++y)
    for (int x = 0; x < actual.getWidth(); ++x) {
      const int difference = largestChannelDifference(argbAt(actual, x, y), argbAt(expected, x, y));
      largest = std::max(largest, difference);
      if (difference <= tolerance) continue;
      if (differing++ == 0) firstX = x, firstY = y;
    }
  if (differing == 0) return 0;
  std::printf("%ld pixels differ by more than %d (largest difference %d, first at %d,%d)\n", differing,
              tolerance, largest, firstX, firstY);
  return 1;
}

}  // namespace

VELMORA_TOOL_COMMAND("imgdiff", runImgdiff, "imgdiff ACTUAL.png EXPECTED.png [TOLERANCE]",
                     "compare two PNG pictures, each channel within TOLERANCE (default 0)");

}  // namespace velmora::tool
