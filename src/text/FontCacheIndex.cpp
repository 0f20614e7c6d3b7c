// Writing and reading "index.dat" through one field list (transferEntry).
#include "text/FontCacheIndex.h"

#include <cmath>
#include <cstring>

namespace velmora {

namespace {

// The smallest entry: an empty face, five u32 and four f32.
constexpr std::size_t kMinEntryBytes = 4 + 5 * 4 + 4 * 4;
// Face names longer than this are not face names.
constexpr std::uint32_t kMaxFaceBytes = 4096;

// Writer appends each field little-endian to the caller's vector and always returns true, so the
// && chain in transferEntry never stops early while writing. Its parameters are non-const only so
// that they match Reader's methods.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}
  bool u32(std::uint32_t& value) {
    // The low byte goes first: 0x11223344 becomes 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) m_out.push_back(std::uint8_t(value >> shift));
    return true;
  }
  bool f32(float& value) {
    std::uint32_t bits;
    // The float's bit pattern is copied as it is, so the reader gets back exactly the same value.
    std::memcpy(&bits, &value, 4);
    return u32(bits);
  }
  bool text(std::string& value) {
    // The length prefix counts bytes, not characters.
    std::uint32_t length = std::uint32_t(value.size());
    u32(length);
    m_out.insert(m_out.end(), value.begin(), value.end());
    return true;
  }

 private:
  std::vector<std::uint8_t>& m_out;
};

// Reader consumes the buffer from front to back at m_at. Each read checks remaining() first and
// leaves m_at unmoved on failure, so false means the data ended inside a field.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool u32(std::uint32_t& value) {
    if (remaining() < 4) return false;
    const std::uint8_t* p = m_data + m_at;
    value = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
            std::uint32_t(p[3]) << 24;
    m_at += 4;
    return true;
  }
  bool f32(float& value) {
    std::uint32_t bits;
    if (!u32(bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
  }
  bool text(std::string& value) {
    std::uint32_t length = 0;
    // Both limits are tested before anything is copied, so a huge length prefix fails without
    // allocating.
    if (!u32(length) || length > kMaxFaceBytes || length > remaining()) return false;
    value.assign(reinterpret_cast<const char*>(m_data + m_at), length);
    m_at += length;
    return true;
  }
  // This cannot underflow, because m_at only advances after a remaining() check.
  std::size_t remaining() const { return m_size - m_at; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// This is the only place the field order is spelled out; Writer and Reader offer the same three
// methods. When reading, the chain stops at the first field the data cannot supply.
template <typename Stream>
bool transferEntry(Stream& stream, FontCacheIndexEntry& entry) {
  return stream.text(entry.face) && stream.u32(entry.color) && stream.u32(entry.shadowColor) &&
         stream.u32(entry.outlineColor) && stream.u32(entry.codeWord) && stream.u32(entry.page) &&
         stream.f32(entry.left) && stream.f32(entry.top) && stream.f32(entry.right) &&
         stream.f32(entry.bottom);
}

// The finiteness test catches infinities, which the ordering tests below would accept. A
// zero-sized rectangle (right == left) passes.
bool saneRectangle(const FontCacheIndexEntry& entry) {
  for (float v : {entry.left, entry.top, entry.right, entry.bottom})
    if (!std::isfinite(v)) return false;
  return entry.left >= 0 && entry.top >= 0 && entry.right >= entry.left && entry.bottom >= entry.top;
}

}  // namespace

std::vector<std::uint8_t> writeFontCacheIndex(const std::vector<FontCacheIndexEntry>& entries) {
  std::vector<std::uint8_t> out;
  Writer writer(out);
  std::uint32_t count = std::uint32_t(entries.size());
  writer.u32(count);
  // Each entry is copied because transferEntry takes a non-const reference.
  for (FontCacheIndexEntry entry : entries) transferEntry(writer, entry);
  return out;
}

bool readFontCacheIndex(const std::uint8_t* data, std::size_t size, std::vector<FontCacheIndexEntry>& entries,
                        std::string& error) {
  // On failure, entries keeps those read before the faulty one.
  entries.clear();
  Reader reader(data, size);
  std::uint32_t count = 0;
  if (!reader.u32(count)) {
    error = "no entry count";
    // True means failure here, as everywhere in this function.
    return true;
  }
  // Dividing instead of multiplying cannot overflow. With 100 bytes after the count and 40 bytes
  // per smallest entry, at most 2 entries fit, so a count of 3 is refused before reserve
  // allocates.
  if (count > reader.remaining() / kMinEntryBytes) {
    error = "entry count " + std::to_string(count) + " overruns the file";
    return true;
  }
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    FontCacheIndexEntry entry;
    if (!transferEntry(reader, entry)) {
      error = "entry " + std::to_string(i) + " is truncated";
      return true;
    }
    if (!saneRectangle(entry)) {
      error = "entry " + std::to_string(i) + " has a broken cell rectangle";
      return true;
    }
    entries.push_back(std::move(entry));
  }
  // The file must end exactly after the last entry.
  if (reader.remaining() != 0) {
    error = std::to_string(reader.remaining()) + " bytes follow the last entry";
    return true;
  }
  return false;
}

}  // namespace velmora
