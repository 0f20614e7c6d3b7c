// Archive writing: header, index of the requested version, then the entries' data.
#include "file/CPackWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "file/CPackFile.h"
#include "file/CPackIndex.h"
#include "save/CSerializer.h"

namespace velmora {

namespace {

// Writes little-endian, the byte order that loadU32 in CPackIndex reads back.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes a 4-byte length and then the bytes, with no terminator.
void appendString(std::vector<std::uint8_t>& out, const std::string& text) {
  appendU32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

bool writeBytes(std::FILE* out, const void* data, std::size_t size) {
  // True means failure; a zero-byte write succeeds without calling fwrite.
  return size != 0 && std::fwrite(data, 1, size, out) != size;
}

// Entry offsets and sizes are stored as 32-bit values, so no data may reach past this.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void CPackWriter::add(const std::string& name, std::string data) {
  Entry entry;
  entry.name = name;
  // The size comes from the data itself, while addFile relies on the size its caller gives.
  entry.size = data.size();
  entry.data = std::move(data);
  m_entries.push_back(std::move(entry));
}

void CPackWriter::addFile(const std::string& name, const std::string& nativePath, std::uint64_t size) {
  Entry entry;
  entry.name = name;
  entry.nativePath = nativePath;
  // writeData reads exactly this many bytes: a shorter file is an error, and bytes past size are
  // not packed.
  entry.size = size;
  m_entries.push_back(std::move(entry));
}

// The index block before any scrambling. Offsets are absolute from dataStart on.
std::vector<std::uint8_t> CPackWriter::buildIndex(int version, std::uint64_t dataStart) const {
  std::uint64_t offset = dataStart;
  if (CPackIndex::isTabled(version)) {
    // The argument is a capacity estimate of 64 bytes plus 48 per entry. The volume is left empty
    // because the reader replaces it with the archive's name.
    CSerializer writer(64 + m_entries.size() * 48);
    writer.put(static_cast<std::uint32_t>(m_entries.size()));
    for (const Entry& entry : m_entries) {
      writer.put(entry.name);
      writer.put(CPackFile::CFileInfo("", static_cast<std::uint32_t>(offset),
                                      static_cast<std::uint32_t>(entry.size)));
      offset += entry.size;
    }
    const CSerializer::Image image = writer.finish();
    return std::vector<std::uint8_t>(image->data(), image->data() + image->size());
  }
  std::vector<std::uint8_t> index;
  // Version 1 entries are a plain name, offset and size; from version 2 on, each entry is wrapped
  // as an object.
  appendU32(index, 0);  // the top-level member table, empty
  appendU32(index, static_cast<std::uint32_t>(m_entries.size()));
  for (const Entry& entry : m_entries) {
    appendString(index, entry.name);
    if (version >= 2) {
      // 16 is the empty member table (4), the empty volume string's length (4), the offset (4) and
      // the size (4), in the order CFileInfo saves them.
      appendU32(index, 16);  // bytes of the object after this length
      appendU32(index, 0);   // its member table, empty
      appendString(index, "");
    }
    appendU32(index, static_cast<std::uint32_t>(offset));
    appendU32(index, static_cast<std::uint32_t>(entry.size));
    offset += entry.size;
  }
  return index;
}

std::string CPackWriter::writeData(std::FILE* out, const Entry& entry, bool scramble,
                                   const std::uint8_t* key) const {
  CPackIndex::Key dataKey{};
  if (scramble) std::memcpy(dataKey.data(), key, dataKey.size());
  if (entry.nativePath.empty()) {
    std::string data = entry.data;
    if (scramble) CPackIndex::scramble(reinterpret_cast<std::uint8_t*>(data.data()), data.size(), dataKey, 0);
    return writeBytes(out, data.data(), data.size()) ? "cannot write the archive" : "";
  }
  std::FILE* in = std::fopen(entry.nativePath.c_str(), "rb");
  if (in == nullptr) return "cannot read " + entry.nativePath;
  // Streams the file in 1 MiB chunks instead of loading it whole.
  std::vector<std::uint8_t> buffer(1 << 20);
  std::uint64_t done = 0;
  std::string error;
  while (done < entry.size && error.empty()) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), entry.size - done));
    if (std::fread(buffer.data(), 1, want, in) != want) {
      error = entry.nativePath + " changed while it was packed";
      break;
    }
    // Passing done keeps the key phase running across chunks. The second chunk starts at byte
    // 1048576, and 1048576 % 20 = 16, so it starts at key byte 16.
    if (scramble) CPackIndex::scramble(buffer.data(), want, dataKey, done);
    if (writeBytes(out, buffer.data(), want)) error = "cannot write the archive";
    done += want;
  }
  std::fclose(in);
  return error;
}

std::string CPackWriter::write(std::FILE* out, int version) const {
  if (out == nullptr) return "no output";
  if (version < 0 || version > 9) return "unknown archive version";
  // The archive starts at the current position, so it can follow other bytes such as an
  // executable. Version 0 offsets are relative to this start; the offsets of later versions are
  // absolute in the file.
  const long where = std::ftell(out);
  if (where < 0) return "cannot tell the output position";
  const std::uint64_t start = static_cast<std::uint64_t>(where);
  std::uint64_t total = 0;
  for (const Entry& entry : m_entries) total += entry.size;

  std::vector<std::uint8_t> header = {'p', 'f', static_cast<std::uint8_t>('0' + version)};
  std::vector<std::uint8_t> index;
  std::uint64_t dataStart = 0;
  if (version == 0) {
    appendU32(header, static_cast<std::uint32_t>(m_entries.size()));
    // Version 0 data begins after the 7-byte header and one 268-byte record per entry, so with two
    // entries the first data byte is at 543.
    std::uint64_t offset = 7 + 268 * static_cast<std::uint64_t>(m_entries.size());
    for (const Entry& entry : m_entries) {
      // The reader finds a name's end at the first zero byte in 260, so a name needs room for a
      // zero byte and may contain none itself.
      if (entry.name.size() >= 260 || entry.name.find('\0') != std::string::npos)
        return "name too long for version 0: " + entry.name;
      std::uint8_t record[268] = {};
      std::memcpy(record, entry.name.data(), entry.name.size());
      std::vector<std::uint8_t> numbers;
      appendU32(numbers, static_cast<std::uint32_t>(offset));
      appendU32(numbers, static_cast<std::uint32_t>(entry.size));
      std::memcpy(record + 260, numbers.data(), 8);
      index.insert(index.end(), record, record + 268);
      offset += entry.size;
    }
    dataStart = start + 7 + index.size();
    if (offset > kMaxOffset) return "archive too large";
  } else {
    // A first build with offsets from 0 only measures the index, since the data start depends on
    // its size. The second build must come out the same size, because the header records its size.
    const std::size_t indexSize = buildIndex(version, 0).size();
    dataStart = start + 7 + indexSize;
    if (dataStart + total > kMaxOffset) return "archive too large";
    index = buildIndex(version, dataStart);
    appendU32(header, static_cast<std::uint32_t>(index.size()));
  }
  const bool scramble = CPackIndex::hasScrambledData(version);
  // The key is derived from the index before index scrambling, just as the reader derives it after
  // unscrambling. It is used only when scramble is set.
  const CPackIndex::Key key = CPackIndex::dataKey(index.data(), index.size());
  if (CPackIndex::hasScrambledIndex(version))
    CPackIndex::scramble(index.data(), index.size(), CPackIndex::kIndexKey, 0);
  if (writeBytes(out, header.data(), header.size()) || writeBytes(out, index.data(), index.size()))
    return "cannot write the archive";
  for (const Entry& entry : m_entries) {
    const std::string error = writeData(out, entry, scramble, key.data());
    if (!error.empty()) return error;
  }
  // The result is "" only once the buffered bytes have reached the file.
  return std::fflush(out) == 0 ? "" : "cannot write the archive";
}

}  // namespace velmora
