// PSD merged-image decoding. Every read goes through a bounds-checked cursor, and the
// data a header promises is checked against what the file holds before the surface
// is allocated, so truncated or hostile files fail without large allocations.
#include "render/CPsdLoader.h"

#include <cstring>

#include "file/CFile.h"
#include "render/CSurfaceLock.h"
#include "render/ISurface.h"

namespace velmora {

namespace {

constexpr int kRaw = 0;
constexpr int kPackBits = 1;
constexpr int kModeRgb = 3;
// Channel n of the document goes to this byte of a B, G, R, A pixel.
constexpr int kChannelByte[4] = {2, 1, 0, 3};

class Cursor {
 public:
  Cursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t remaining() const { return m_size - m_position; }
  const std::uint8_t* here() const { return m_data + m_position; }
  bool skip(std::uint64_t count) {
    if (count > remaining()) return true;
    m_position += std::size_t(count);
    return false;
  }
  bool read16(std::uint32_t& value) { return readBigEndian(2, value); }
  bool read32(std::uint32_t& value) { return readBigEndian(4, value); }
  // Skips a section that starts with its 32-bit length.
  bool skipSection() {
    std::uint32_t length;
    return read32(length) || skip(length);
  }

 private:
  bool readBigEndian(std::size_t bytes, std::uint32_t& value) {
    if (bytes > remaining()) return true;
    value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | m_data[m_position + i];
    m_position += bytes;
    return false;
  }

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
};

struct PsdHeader {
  int channels = 0;
  int width = 0;
  int height = 0;
  int compression = 0;
};

// readHeader parses the fixed header: the 4-byte signature (checked in place, then skipped with
// the 2-byte version and 6 reserved bytes), then channels, height, width, depth and mode. It fills
// header only when every check passes and returns true on any failure.
bool readHeader(Cursor& cursor, PsdHeader& header) {
  if (cursor.remaining() < 4 || std::memcmp(cursor.here(), "8BPS", 4) != 0) return true;
  std::uint32_t channels, height, width, depth, mode, compression;
  if (cursor.skip(4 + 2 + 6) || cursor.read16(channels) || cursor.read32(height) || cursor.read32(width) ||
      cursor.read16(depth) || cursor.read16(mode))
    return true;
  // Only 3 or 4 channels at depth 8 in RGB mode are accepted; grey, indexed, 16-bit or
  // extra-channel documents fail here.
  if ((channels != 3 && channels != 4) || depth != 8 || mode != kModeRgb) return true;
  // The upper bound keeps the int conversions below non-negative, so later size products cannot
  // start from a negative width or height.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return true;
  // Colour mode data, image resources, layer and mask information.
  if (cursor.skipSection() || cursor.skipSection() || cursor.skipSection() || cursor.read16(compression))
    return true;
  if (compression != kRaw && compression != kPackBits) return true;
  header.channels = int(channels);
  header.width = int(width);
  header.height = int(height);
  header.compression = int(compression);
  return false;
}

// Writes one channel row into every fourth byte of a surface row.
void scatterRow(const std::uint8_t* source, std::uint8_t* row, int width, int channel) {
  // Channel 0 lands in byte 2, channel 1 in byte 1, channel 2 in byte 0 and channel 3 in byte 3,
  // so R, G, B, A planes become B, G, R, A pixels.
  std::uint8_t* out = row + kChannelByte[channel];
  for (int x = 0; x < width; ++x) out[std::size_t(x) * 4] = source[x];
}

bool readRawPlanes(Cursor& cursor, const PsdHeader& header, ISurface& surface) {
  // Raw data is each channel plane in turn, each plane height rows of exactly width bytes.
  const std::uint64_t rowBytes = std::uint64_t(header.width);
  // The whole raw payload is checked once against the remaining bytes, which is why the skip
  // results inside the loop can be ignored.
  if (rowBytes * std::uint64_t(header.height) * std::uint64_t(header.channels) > cursor.remaining())
    return true;
  for (int channel = 0; channel < header.channels; ++channel)
    for (int y = 0; y < header.height; ++y) {
      scatterRow(cursor.here(), surface.getRow(y), header.width, channel);
      cursor.skip(rowBytes);
    }
  return false;
}

// PackBits: h < 128 copies the next h + 1 bytes; h >= 128 repeats the next byte
// 257 - h times. A row must decode to exactly the image width from its own bytes.
bool unpackRow(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t width) {
  std::size_t read = 0, written = 0;
  while (written < width) {
    if (read >= inSize) return true;
    const unsigned header = in[read++];
    if (header < 128) {
      const std::size_t count = header + 1;
      // A literal run must fit both in the row's own input and in what is left of the output row;
      // overrunning either fails instead of truncating.
      if (count > inSize - read || count > width - written) return true;
      std::memcpy(out + written, in + read, count);
      read += count;
      written += count;
    } else {
      // For example, a header of 254 repeats the next byte 3 times, and 129 repeats it 128 times.
      const std::size_t count = 257 - header;
      if (read >= inSize || count > width - written) return true;
      std::memset(out + written, in[read++], count);
      written += count;
    }
  }
  return false;
}

bool readPackBitsPlanes(Cursor& cursor, const PsdHeader& header, ISurface& surface) {
  // The byte-count table has one 16-bit entry per row of every channel; for example, 3 channels of
  // height 100 give 300 entries in 600 bytes.
  const std::size_t rows = std::size_t(header.channels) * std::size_t(header.height);
  if (rows * 2 > cursor.remaining()) return true;
  const std::uint8_t* table = cursor.here();
  cursor.skip(rows * 2);
  std::uint64_t packedTotal = 0;
  // All row counts are summed and checked before decoding, so each later skip(packed) stays inside
  // the data.
  for (std::size_t i = 0; i < rows; ++i) packedTotal += std::uint32_t(table[i * 2]) << 8 | table[i * 2 + 1];
  if (packedTotal > cursor.remaining()) return true;
  std::vector<std::uint8_t> unpacked(std::size_t(header.width));
  for (std::size_t i = 0; i < rows; ++i) {
    const std::size_t packed = std::size_t(table[i * 2]) << 8 | table[i * 2 + 1];
    // Table entries run channel by channel, so entry i is row i % height of channel i / height.
    const int channel = int(i / std::size_t(header.height));
    const int y = int(i % std::size_t(header.height));
    // Decoding stops once width bytes are written, so trailing bytes inside a row's count are
    // passed over by the skip below.
    if (unpackRow(cursor.here(), packed, unpacked.data(), unpacked.size())) return true;
    scatterRow(unpacked.data(), surface.getRow(y), header.width, channel);
    cursor.skip(packed);
  }
  return false;
}

// Rows of PackBits data need at least two bytes per 128 pixels; a header that
// promises more rows than that can describe is refused before allocating.
bool packBitsTooShort(const Cursor& cursor, const PsdHeader& header) {
  const std::uint64_t rows = std::uint64_t(header.channels) * std::uint64_t(header.height);
  // A run covers at most 128 pixels and costs at least 2 bytes; width 300 needs 3 runs, so at
  // least 6 bytes per row.
  const std::uint64_t minimumPerRow = 2 * ((std::uint64_t(header.width) + 127) / 128);
  return rows * 2 + rows * minimumPerRow > cursor.remaining();
}

// unmatteChannel undoes compositing over white. For colour 191 and alpha 128: (191 - 255) * 256 /
// 128 + 255 = 127. The result is clamped to 0..255.
std::uint8_t unmatteChannel(int colour, int alpha) {
  const int value = ((colour - 255) * 256) / alpha + 255;
  return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

void finishAlpha(ISurface& surface, bool hasAlphaChannel, bool unmatte) {
  bool anyAlpha = false;
  // With only 3 channels the loop condition is false at once, so anyAlpha stays false and the fill
  // below makes every pixel opaque.
  for (int y = 0; y < surface.getHeight() && hasAlphaChannel; ++y) {
    std::uint8_t* pixel = surface.getRow(y);
    for (int x = 0; x < surface.getWidth(); ++x, pixel += 4) {
      const int alpha = pixel[3];
      anyAlpha |= alpha != 0;
      // Fully transparent and fully opaque pixels keep their stored colour; only partial alpha is
      // unmatted.
      if (!unmatte || alpha == 0 || alpha == 255) continue;
      for (int i = 0; i < 3; ++i) pixel[i] = unmatteChannel(pixel[i], alpha);
    }
  }
  if (anyAlpha) return;
  // Without an alpha channel, or with one that is zero everywhere, the image is opaque.
  for (int y = 0; y < surface.getHeight(); ++y) {
    std::uint8_t* pixel = surface.getRow(y);
    for (int x = 0; x < surface.getWidth(); ++x) pixel[std::size_t(x) * 4 + 3] = 255;
  }
}

}  // namespace

void CPsdLoader::getExtensions(std::vector<std::string>& extensions) const {
  extensions.push_back("psd");
  extensions.push_back("PSD");
}

bool CPsdLoader::load(ISurface& surface, CFileFactory& factory, const std::string& name) {
  std::shared_ptr<CFile> file = openImageFile(factory, name);
  return file == nullptr || load(surface, *file);
}

bool CPsdLoader::load(ISurface& surface, CFile& file) {
  std::uint8_t signature[4];
  // The signature is checked on a short read first, so other files fail before the whole file is
  // loaded.
  if (file.read(signature, 4) != 4 || std::memcmp(signature, "8BPS", 4) != 0) return true;
  const int size = file.size();
  // After a failed seek back to the start the load fails; the full read below includes the
  // signature again because readHeader checks it.
  if (size <= 0 || file.seek(0, 0) != 0) return true;
  std::vector<std::uint8_t> bytes(std::size_t(size), 0);
  if (file.read(bytes.data(), unsigned(size)) != size) return true;
  return decodeMemory(surface, bytes.data(), bytes.size());
}

bool CPsdLoader::decodeMemory(ISurface& surface, const std::uint8_t* data, std::size_t size) const {
  if (data == nullptr) return true;
  Cursor cursor(data, size);
  PsdHeader header;
  if (readHeader(cursor, header)) return true;
  const bool packBits = header.compression == kPackBits;
  // Before any allocation, raw data must hold every plane byte, and PackBits data must hold at
  // least its table and minimum row bytes.
  if (packBits ? packBitsTooShort(cursor, header)
               : std::uint64_t(header.width) * std::uint64_t(header.height) * std::uint64_t(header.channels) >
                     cursor.remaining())
    return true;
  const int format = header.channels == 4 ? ISurface::FORMAT_ARGB : ISurface::FORMAT_RGB;
  // createPixels returns true on failure, which ends the load with no pixels written.
  if (surface.createPixels(header.width, header.height, format, 0)) return true;
  bool failed = false;
  {
    CSurfaceLock lock(surface);
    // Every row pointer is checked once here, because the plane readers write through getRow
    // without checking it.
    for (int y = 0; y < header.height && !failed; ++y) failed = surface.getRow(y) == nullptr;
    if (!failed)
      failed =
          packBits ? readPackBitsPlanes(cursor, header, surface) : readRawPlanes(cursor, header, surface);
    // Alpha is finished only after all planes are written, since unmatting needs both the colour
    // and the alpha of each pixel.
    if (!failed) finishAlpha(surface, header.channels == 4, m_unmatte);
  }
  // Edges are extended only on success, after the lock has gone out of scope.
  if (!failed) surface.extendEdges();
  return failed;
}

}  // namespace velmora
