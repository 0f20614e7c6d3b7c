// Reading of ".pfs" headers and indexes, and the XOR used for index and data scrambling.
#include "file/CPackIndex.h"

#include <openssl/sha.h>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "save/CSerializer.h"

namespace velmora {

const CPackIndex::Key CPackIndex::kIndexKey = {0x3B, 0xA7, 0x51, 0x0E, 0xC9, 0x64, 0xF2, 0x1D, 0x88, 0x35,
                                               0x5A, 0xE0, 0x7C, 0x13, 0x9F, 0x46, 0xD1, 0x2B, 0x6E, 0xB4};

namespace {

constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kRecordSize = 268;  // version 0: 260 name bytes, offset, size
constexpr std::size_t kNameField = 260;
// No archive a game ships has an index near this (a million entries of version 0 take
// 268 MB); a header declaring more is broken or hostile, and reading it would keep the
// start busy for minutes.
constexpr std::uint64_t kMaxIndexBytes = std::uint64_t(256) << 20;

std::uint32_t loadU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool readU32At(CPackIndex::ISource& source, std::uint64_t offset, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (source.readAt(offset, bytes, 4)) return true;
  value = loadU32(bytes);
  return false;
}

// Entries whose bytes do not lie inside their file can never be read whole: left out.
bool fitsInFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

bool readVersion0(CPackIndex::ISource& source, std::uint64_t start, std::uint32_t count,
                  CPackFile::CPackFileInfo& info) {
  const std::uint64_t fileSize = source.size();
  const std::uint64_t first = start + kHeaderSize;
  if (first > fileSize || count > (fileSize - first) / kRecordSize || count > kMaxIndexBytes / kRecordSize)
    return true;
  std::vector<std::uint8_t> records(static_cast<std::size_t>(count) * kRecordSize);
  if (!records.empty() && source.readAt(first, records.data(), records.size())) return true;
  info.entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* record = records.data() + static_cast<std::size_t>(i) * kRecordSize;
    const void* terminator = std::memchr(record, 0, kNameField);
    if (terminator == nullptr) return true;
    const std::string name(reinterpret_cast<const char*>(record),
                           static_cast<std::size_t>(static_cast<const std::uint8_t*>(terminator) - record));
    const std::uint64_t offset = start + loadU32(record + kNameField);
    const std::uint32_t size = loadU32(record + kNameField + 4);
    if (offset > std::numeric_limits<std::uint32_t>::max() || !fitsInFile(offset, size, fileSize)) continue;
    info.entries[name] = CPackFile::CFileInfo(info.name, static_cast<std::uint32_t>(offset), size);
  }
  return false;
}

// Versions 1-9: the index block is a serializer stream holding N, then N names each
// followed by the entry (plain fields in version 1, an object from version 2 on).
bool readIndexBlock(std::vector<std::uint8_t> block, int version, std::uint64_t fileSize,
                    CPackFile::CPackFileInfo& info) {
  if (block.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return true;
  const int size = static_cast<int>(block.size());
  auto memory = std::make_shared<CMemory>(std::make_shared<CMemory::Buffer>(std::move(block)), 0, size);
  CSerializer reader;
  if (reader.attach(std::move(memory),
                    CPackIndex::isTabled(version) ? CSerializer::MODE_TABLED : CSerializer::MODE_POSITIONAL))
    return true;
  std::uint32_t count = 0;
  // Each entry takes at least a name length and an offset and a size.
  if (reader.get(count) || count > reader.remaining() / 12) return true;
  info.entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    CPackFile::CFileInfo entry;
    if (reader.get(name)) return true;
    if (version == 1) {
      if (reader.get(entry.offset) || reader.get(entry.size)) return true;
    } else {
      entry.offset = std::numeric_limits<std::uint32_t>::max();
      if (reader.get(static_cast<ISerializable&>(entry))) return true;
      // A framed object too short for its fields keeps the impossible offset.
      if (entry.offset == std::numeric_limits<std::uint32_t>::max()) return true;
    }
    if (!fitsInFile(entry.offset, entry.size, fileSize)) continue;
    entry.volume = info.name;
    info.entries[std::move(name)] = std::move(entry);
  }
  return false;
}

}  // namespace

bool CPackIndex::findStart(ISource& source, std::uint64_t& start) {
  std::uint8_t magic[2];
  start = 0;
  if (source.readAt(0, magic, 2)) return true;
  if (magic[0] != 'M' || magic[1] != 'Z') return false;
  std::uint32_t value = 0;
  if (readU32At(source, 28, value)) return true;
  if (value == 0) {
    const std::uint64_t fileSize = source.size();
    if (fileSize < 4 || readU32At(source, fileSize - 4, value)) return true;
  }
  start = value;
  return false;
}

bool CPackIndex::read(ISource& source, CPackFile::CPackFileInfo& info) {
  try {
    return readIndex(source, info);
  } catch (const std::bad_alloc&) {
    // An index larger than the memory left makes the archive unreadable, not the engine.
    info.entries.clear();
    return true;
  }
}

bool CPackIndex::readIndex(ISource& source, CPackFile::CPackFileInfo& info) {
  std::uint64_t start = 0;
  if (findStart(source, start)) return true;
  std::uint8_t header[kHeaderSize];
  if (source.readAt(start, header, kHeaderSize)) return true;
  if (header[0] != 'p' || header[1] != 'f' || header[2] < '0' || header[2] > '9') return true;
  const int version = header[2] - '0';
  const std::uint32_t third = loadU32(header + 3);
  info.entries.clear();
  info.scrambled = false;
  if (version == 0) return readVersion0(source, start, third, info);

  const std::uint64_t fileSize = source.size();
  const std::uint64_t blockStart = start + kHeaderSize;
  if (blockStart > fileSize || third > fileSize - blockStart || third > kMaxIndexBytes) return true;
  std::vector<std::uint8_t> block(third);
  if (!block.empty() && source.readAt(blockStart, block.data(), block.size())) return true;
  if (hasScrambledIndex(version)) scramble(block.data(), block.size(), kIndexKey, 0);
  if (hasScrambledData(version)) {
    info.scrambled = true;
    info.key = dataKey(block.data(), block.size());
  }
  return readIndexBlock(std::move(block), version, fileSize, info);
}

void CPackIndex::scramble(std::uint8_t* data, std::size_t length, const Key& key, std::uint64_t keyPosition) {
  // The key repeats every 20 bytes; a run of 320 bytes (a multiple of 20 and of 8)
  // lets the bulk go through 64-bit words with no per-byte index arithmetic.
  constexpr std::size_t kRun = 320;
  const std::size_t phase = static_cast<std::size_t>(keyPosition % key.size());
  alignas(16) std::uint8_t pattern[kRun];
  for (std::size_t i = 0; i < kRun; ++i) pattern[i] = key[(phase + i) % key.size()];
  std::uint64_t words[kRun / 8];
  std::memcpy(words, pattern, kRun);
  std::size_t done = 0;
  for (; done + kRun <= length; done += kRun) {
    std::uint64_t block[kRun / 8];
    std::memcpy(block, data + done, kRun);
    for (std::size_t w = 0; w < kRun / 8; ++w) block[w] ^= words[w];
    std::memcpy(data + done, block, kRun);
  }
  for (std::size_t i = 0; done + i < length; ++i) data[done + i] ^= pattern[i];
}

CPackIndex::Key CPackIndex::dataKey(const std::uint8_t* index, std::size_t length) {
  Key key{};
  SHA1(index, length, key.data());
  return key;
}

}  // namespace velmora
