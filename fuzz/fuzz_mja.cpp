// Fuzz target: the ".mja" reader: the header and frame table, then every frame in time,
// looping and not (frames and masks through the JPEG decoder).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSurface.h"
#include "MemoryFile.h"
#include "video/CMja.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (bool loop : {false, true}) {
    std::uint32_t now = 0;
    velmora::CMja video([&now] { return now; });
    auto file = std::make_shared<velmora::FuzzMemoryFile>(data, size);
    file->open("fuzz.mja");
    if (video.open(std::make_shared<velmora::FuzzSurface>(), file, loop)) continue;
    // Frames at up to 1000 a second: 40 steps of 7 ms reach many of them, and the end.
    for (int step = 0; step < 40 && (loop || video.isPlaying()); ++step) {
      video.update();
      now += 7;
    }
  }
  return 0;
}
