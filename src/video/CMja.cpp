// CMja: header and frame table, and the clock-driven choice of the frame shown.
#include "video/CMja.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "file/CFile.h"
#include "render/ISurface.h"

namespace velmora {

namespace {

// The header holds the three magic bytes, the flags byte and a four-byte little-endian frame rate.
constexpr std::uint32_t kHeaderSize = 8;

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

CMja::CMja(Clock clock) : m_clock(std::move(clock)) {}

// Returns true on failure, with the reason in m_error. The frame table and duration are cleared
// first, so a failed open leaves the video not playing.
bool CMja::open(std::shared_ptr<ISurface> target, std::shared_ptr<CFile> file, bool loop) {
  m_surface = std::move(target);
  m_file = std::move(file);
  m_loop = loop;
  m_frames.clear();
  m_duration = 0;
  if (!m_surface || !m_file || !m_file->isOpen()) {
    m_error = "no file";
    return true;
  }
  std::uint8_t header[kHeaderSize];
  m_file->seek(0, 0);
  // The header must arrive whole: all eight bytes.
  if (m_file->read(header, kHeaderSize) != static_cast<int>(kHeaderSize) ||
      std::memcmp(header, "MJA", 3) != 0) {
    m_error = "not an MJA file";
    return true;
  }
  m_flags = header[3];
  const std::uint32_t fps = littleEndian32(header + 4);
  // A rate of 0 would divide by zero below; a rate above 1000 would make a frame shorter than 1
  // ms.
  if (fps == 0 || fps > 1000) {
    m_error = "frame rate out of range";
    return true;
  }
  const int size = m_file->size();
  // A negative size is the file object's error result.
  if (size < 0 || !readFrameTable(static_cast<std::uint32_t>(size))) return true;
  // For example, 30 fps gives 33.33 ms a frame.
  m_duration = 1000.0 / fps;
  // Frame 0 counts as tried, so the first update does not decode it again.
  m_attempted = 0;
  if (!showFrame(0)) {
    m_duration = 0;
    return true;
  }
  return false;
}

// Offsets are 64-bit, so adding a 32-bit size cannot wrap. Each frame is a size field and its
// colour image, then, with a mask, a size field and its mask image. A size of 0 ends the table.
bool CMja::readFrameTable(std::uint32_t fileSize) {
  std::uint32_t colourMax = 0, maskMax = 0;
  std::uint64_t offset = kHeaderSize;
  // A frame cut short by the end of the file ends the table: the frames before it play.
  for (;;) {
    std::uint8_t field[4];
    if (offset + 4 > fileSize || m_file->seek(static_cast<int>(offset), 0) != 0 ||
        m_file->read(field, 4) != 4)
      break;
    TFrame frame;
    frame.offset = static_cast<std::uint32_t>(offset + 4);
    frame.colourSize = littleEndian32(field);
    std::uint64_t next = offset + 4 + frame.colourSize;
    if (frame.colourSize == 0 || next > fileSize) break;
    if (hasMask()) {
      if (next + 4 > fileSize || m_file->seek(static_cast<int>(next), 0) != 0 || m_file->read(field, 4) != 4)
        break;
      frame.maskSize = littleEndian32(field);
      next += 4 + std::uint64_t(frame.maskSize);
      if (frame.maskSize == 0 || next > fileSize) break;
    }
    colourMax = std::max(colourMax, frame.colourSize);
    maskMax = std::max(maskMax, frame.maskSize);
    m_frames.push_back(frame);
    offset = next;
  }
  if (m_frames.empty()) {
    m_error = "no complete frame";
    return false;
  }
  // The buffers are sized to the largest frame, so showFrame reads any frame without growing them.
  m_colour.resize(colourMax);
  m_mask.resize(maskMax);
  return true;
}

bool CMja::readAt(std::uint32_t offset, std::vector<std::uint8_t>& buffer, std::uint32_t size) {
  return m_file->seek(static_cast<int>(offset), 0) == 0 &&
         m_file->read(buffer.data(), size) == static_cast<int>(size);
}

bool CMja::showFrame(int index) {
  // index must be between 0 and frameCount() - 1.
  const TFrame& frame = m_frames[static_cast<std::size_t>(index)];
  if (!readAt(frame.offset, m_colour, frame.colourSize)) {
    m_error = "frame " + std::to_string(index) + " could not be read";
    return false;
  }
  bool failed;
  if (hasMask()) {
    // The mask comes after the colour image and the mask's 4-byte size field. For example, with
    // colour at 12 and a size of 100, the mask's size field is at 112 and the mask at 116.
    if (!readAt(frame.offset + frame.colourSize + 4, m_mask, frame.maskSize)) {
      m_error = "mask of frame " + std::to_string(index) + " could not be read";
      return false;
    }
    failed = m_jpg.decodeJpeg(*m_surface, m_colour.data(), frame.colourSize, m_mask.data(), frame.maskSize);
  } else {
    failed = m_jpg.decodeJpeg(*m_surface, m_colour.data(), frame.colourSize);
  }
  if (failed) {
    m_error = "frame " + std::to_string(index) + " is no valid JPEG image";
    return false;
  }
  // The shown frame and the picture serial change only after a successful decode.
  m_shown = index;
  ++m_serial;
  return true;
}

void CMja::update() {
  if (m_duration == 0) return;
  // The clock starts at the first update, not at open.
  const std::uint32_t now = m_clock();
  if (!m_started) {
    m_started = true;
    m_start = now;
  }
  const int count = frameCount();
  // The unsigned subtraction still gives the elapsed time when the clock wraps. For example, 100
  // ms at 33.33 ms a frame gives frame 3.
  long long index = static_cast<long long>(std::floor((now - m_start) / m_duration));
  if (index >= count) {
    if (m_loop) {
      // Keep the phase: the cycle restarts where the last one ended, not at this update.
      const long long cycles = index / count;
      // For example, with 10 frames of 40 ms at 1030 ms: index 25, two cycles, start moves by 800
      // ms, and index becomes 5.
      m_start += static_cast<std::uint32_t>(std::llround(cycles * count * m_duration));
      index %= count;
    } else {
      m_duration = 0;
      // A stop that skipped past the last frame still ends on it, unless it was the frame last
      // tried.
      if (m_attempted != count - 1) showFrame(count - 1);
      if (m_finishHandler) m_finishHandler();
      return;
    }
  }
  // A frame that does not decode leaves the previous picture; the video goes on.
  if (index != m_attempted) {
    m_attempted = index;
    showFrame(static_cast<int>(index));
  }
}

}  // namespace velmora
