// CSaveFile: the container every save file is written in. Magic "BOW", one type byte
// ("S" game save, "G" global data, "X" system data), the format version, the length of
// the serializer image and the image compressed with zlib. Reading checks every part:
// a file that is short, foreign, of another version range, of another type, or whose
// compressed data do not inflate to exactly the announced length is refused whole, so
// a caller never sees part of a damaged image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "save/CSerializer.h"

namespace velmora {

class CSaveFile {
 public:
  static constexpr char TYPE_GAME = 'S';
  static constexpr char TYPE_GLOBAL = 'G';
  static constexpr char TYPE_SYSTEM = 'X';
  // The version written; readers take 1001 (uncompressed) up to 1099.
  static constexpr std::uint32_t kVersion = 1002;
  static constexpr std::size_t kHeaderSize = 12;
  // Larger images are refused before anything is allocated for them.
  static constexpr std::uint32_t kMaxImageSize = 256u * 1024u * 1024u;

  // The whole file for an image of the given type.
  static std::vector<std::uint8_t> encode(char type, const CMemory& image);
  // The image of a file of the expected type; true on failure with the reason in error.
  static bool decode(const void* bytes, std::size_t size, char expectedType, CSerializer::Image& image,
                     std::string& error);
};

}  // namespace velmora
