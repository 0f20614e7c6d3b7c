// CPackIndex: the ".pfs" archive format. Finds the archive start (after an executable
// when the file begins with "MZ"), reads the header and the index of any version 0-9,
// undoes the index scrambling and derives the data key. Every size and count is checked
// against the file before anything is read or allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "file/CPackFile.h"

namespace velmora {

class CPackIndex {
 public:
  using Key = std::array<std::uint8_t, 20>;

  // Random access to the bytes of a candidate archive file.
  class ISource {
   public:
    virtual ~ISource() = default;
    virtual std::uint64_t size() = 0;
    // Returns true unless exactly count bytes were read.
    virtual bool readAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
  };

  // The key that the engine and the archive tool share for index scrambling.
  static const Key kIndexKey;

  // Fills info's entries, scrambled flag and key; every entry's volume is info.name.
  // Returns true when the bytes are not a readable archive (info is then unspecified).
  // An index the memory cannot hold is unreadable too.
  static bool read(ISource& source, CPackFile::CPackFileInfo& info);

  // The archive start: 0, or for an executable the value at 28 or in the last 4 bytes.
  static bool findStart(ISource& source, std::uint64_t& start);

  // XORs data with key, where data[0] is byte keyPosition of the stream.
  static void scramble(std::uint8_t* data, std::size_t length, const Key& key, std::uint64_t keyPosition);

  // The data key: the SHA-1 digest of the (unscrambled) index block.
  static Key dataKey(const std::uint8_t* index, std::size_t length);

  static bool hasScrambledIndex(int version) {
    return version == 3 || version == 5 || version == 7 || version == 9;
  }
  static bool hasScrambledData(int version) {
    return version == 4 || version == 5 || version == 8 || version == 9;
  }
  static bool isTabled(int version) { return version >= 6; }

 private:
  static bool readIndex(ISource& source, CPackFile::CPackFileInfo& info);
};

}  // namespace velmora
