// The save container: header, then deflate (level 9, window bits 15, memory level 8).
#include "save/CSaveFile.h"

#include <zlib.h>

#include <cstring>

namespace velmora {

namespace {

// Version 1000 is recognised only to be refused with its own message, 1001 carries the image
// uncompressed after an 8-byte header, and later versions up to 1099 carry a length and a deflate
// stream after the 12-byte header.
constexpr std::uint32_t kOldestVersion = 1000;
constexpr std::uint32_t kUncompressedVersion = 1001;
constexpr std::uint32_t kNewestVersion = 1099;

// Little-endian, the same byte order readU32 reads.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t readU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool inflateExactly(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::uint32_t outSize) {
  z_stream stream{};
  // Window bits 15 expect the zlib header and trailer around the deflate data, matching
  // deflateInit2 in encode.
  if (inflateInit2(&stream, 15) != Z_OK) return true;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inSize);
  stream.next_out = out;
  stream.avail_out = outSize;
  const int result = inflate(&stream, Z_FINISH);
  // Success needs the stream's end, exactly outSize bytes out and no input left over, so both
  // truncated and padded data are refused; returns true on failure.
  const bool exact = result == Z_STREAM_END && stream.total_out == outSize && stream.avail_in == 0;
  inflateEnd(&stream);
  return !exact;
}

}  // namespace

std::vector<std::uint8_t> CSaveFile::encode(char type, const CMemory& image) {
  // Header: three magic bytes and the type byte, then version and image length, four bytes each
  // little-endian, which makes kHeaderSize 12.
  std::vector<std::uint8_t> file{'B', 'O', 'W', static_cast<std::uint8_t>(type)};
  appendU32(file, kVersion);
  const auto length = static_cast<std::uint32_t>(image.size());
  appendU32(file, length);
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  const uLong bound = deflateBound(&stream, length);
  file.resize(kHeaderSize + bound);
  stream.next_in = const_cast<Bytef*>(image.data());
  stream.avail_in = length;
  stream.next_out = file.data() + kHeaderSize;
  stream.avail_out = static_cast<uInt>(bound);
  // The buffer holds the whole stream (deflateBound), so one call finishes it.
  deflate(&stream, Z_FINISH);
  // Shrinks the file to the header plus the bytes deflate actually produced.
  file.resize(kHeaderSize + stream.total_out);
  deflateEnd(&stream);
  return file;
}

bool CSaveFile::decode(const void* bytes, std::size_t size, char expectedType, CSerializer::Image& image,
                       std::string& error) {
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  if (size < kHeaderSize || std::memcmp(data, "BOW", 3) != 0) {
    error = "not a save file";
    return true;
  }
  if (static_cast<char>(data[3]) != expectedType) {
    error = std::string("a save file of another kind (") + static_cast<char>(data[3]) + ")";
    return true;
  }
  const std::uint32_t version = readU32(data + 4);
  if (version < kOldestVersion || version > kNewestVersion) {
    error = "format version " + std::to_string(version) + " is not one this engine reads";
    return true;
  }
  if (version < kUncompressedVersion) {
    error = "format version 1000 (positional image) is not read";
    return true;
  }
  if (version == kUncompressedVersion) {
    // The uncompressed form has no length field; every byte after the version is the image.
    image = std::make_shared<CMemory>(data + 8, static_cast<int>(size - 8));
    return false;
  }
  const std::uint32_t length = readU32(data + 8);
  if (length > kMaxImageSize) {
    error = "the announced size is implausible";
    return true;
  }
  // The buffer is exactly the announced length; inflateExactly fails if the data would produce
  // more or less.
  auto inflated = std::make_shared<CMemory>(static_cast<int>(length));
  if (inflateExactly(data + kHeaderSize, size - kHeaderSize, inflated->data(), length)) {
    error = "the compressed data are damaged or cut short";
    return true;
  }
  image = std::move(inflated);
  error.clear();
  return false;
}

}  // namespace velmora
