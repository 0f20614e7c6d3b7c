// Writing and reading of the tagged binary image, in the tabled and positional forms.
#include "save/CSerializer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <mutex>

namespace velmora {

namespace {

// Every access to the extension list goes through this mutex.
std::mutex g_extensionMutex;
std::vector<std::shared_ptr<ISerializerExtension>>& extensionList() {
  static std::vector<std::shared_ptr<ISerializerExtension>> list;
  return list;
}
// Returns a copy taken under the lock, so extensions are called without holding the mutex and a
// list change during a call does not affect the loop in progress.
std::vector<std::shared_ptr<ISerializerExtension>> extensionsSnapshot() {
  std::lock_guard<std::mutex> lock(g_extensionMutex);
  return extensionList();
}

void appendU32(CBinaryStream& out, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 24)};
  out.write(bytes, 4);
}

std::uint32_t loadU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Offsets inside an image are 32-bit; anything larger cannot be a valid position.
std::uint32_t toOffset(std::size_t value) {
  // Example: a size of 5,000,000,000 becomes 4,294,967,295, an offset past any image this class
  // can hold.
  return value > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                           : static_cast<std::uint32_t>(value);
}

}  // namespace

CSerializer::CSerializer(std::size_t capacity)
    : m_out(static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(capacity, 16), INT_MAX))) {
  // The root table sits at index 0 with key 0 and stays open; m_open holds indices into m_written
  // of the objects currently open, innermost last.
  m_written.push_back(Table{});
  m_open.push_back(0);
}

// --- Writing -----------------------------------------------------------------

void CSerializer::field(std::uint32_t id) {
  // Id 0 records nothing, which lets put(ISerializable) open an anonymous object found by position
  // alone. Writing the same id twice in one object keeps the later offset.
  if (id == 0 || m_reading || m_open.empty()) return;
  m_written[m_open.back()].fields[id] = toOffset(offset());
}

void CSerializer::field(std::uint32_t id, bool open) {
  if (m_reading) return;
  field(id);
  if (!open || m_open.empty()) return;
  Table table;
  // An object's key is the offset where its contents begin; the reader finds the object again by
  // that offset.
  table.key = toOffset(offset());
  m_written.push_back(std::move(table));
  m_open.push_back(m_written.size() - 1);
}

void CSerializer::endObject() {
  if (m_reading) {
    if (m_frames.size() <= 1) return;
    const Frame& frame = m_frames.back();
    // A positional object skips to its end, clamped to the data limit, so fields the caller did
    // not read are passed over.
    if (m_mode == MODE_POSITIONAL) m_pos = std::min(frame.end, m_limit);
    m_frames.pop_back();
    return;
  }
  // The root table is never popped, so extra endObject calls are harmless.
  if (m_open.size() > 1) m_open.pop_back();
}

void CSerializer::write(const void* bytes, std::size_t length) {
  // The stream holds at most 2 GB; a write that would pass that is dropped whole.
  if (m_reading || length == 0 || length > static_cast<std::size_t>(INT_MAX)) return;
  m_out.write(bytes, static_cast<int>(length));
}

CSerializer::Image CSerializer::finish() {
  // A second finish, or one on a reader, returns an empty image.
  if (m_reading || m_finished) return {};
  m_finished = true;
  m_open.clear();
  // The value stream ends here; the table block follows it and the image's last four bytes point
  // back to this offset.
  const std::uint32_t tableOffset = toOffset(offset());
  // Objects are listed in the order they opened, which is ascending key order with
  // an enclosing object before the objects that begin at the same offset inside it.
  appendU32(m_out, static_cast<std::uint32_t>(m_written.size()));
  // Example: a root of three fields plus one object of two fields gives 4 + (8 + 24) + (8 + 16) +
  // 4 = 64 bytes after the values.
  for (const Table& table : m_written) {
    appendU32(m_out, table.key);
    appendU32(m_out, static_cast<std::uint32_t>(table.fields.size()));
    for (const auto& [id, offset] : table.fields) {
      appendU32(m_out, id);
      appendU32(m_out, offset);
    }
  }
  appendU32(m_out, tableOffset);
  return m_out.toMemory();
}

void CSerializer::put(std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 24)};
  write(bytes, 4);
}

void CSerializer::put(float value) {
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof value, "IEEE 754 single expected");
  // The float goes out as its raw bit pattern, little-endian like every integer.
  std::memcpy(&bits, &value, sizeof bits);
  put(bits);
}

void CSerializer::put(const std::string& value) {
  // A string is its byte length followed by its bytes, with no terminator.
  put(toOffset(value.size()));
  write(value.data(), value.size());
}

template <class Container>
void CSerializer::putStrings(const Container& values) {
  put(toOffset(values.size()));
  for (const std::string& value : values) put(value);
}

void CSerializer::put(const std::map<std::string, std::string>& values) {
  put(toOffset(values.size()));
  for (const auto& [key, value] : values) {
    put(key);
    put(value);
  }
}

void CSerializer::put(const std::set<std::int32_t>& values) {
  put(toOffset(values.size()));
  for (std::int32_t value : values) put(value);
}

void CSerializer::put(const std::map<std::int32_t, std::set<std::int32_t>>& values) {
  put(toOffset(values.size()));
  for (const auto& [key, set] : values) {
    put(key);
    put(set);
  }
}

void CSerializer::put(const ISerializable& value) {
  // Opens an anonymous object at the current offset; get(ISerializable) enters it through
  // select(0, true).
  field(0, true);
  value.serialize(*this);
  endObject();
}

void CSerializer::putAny(const std::any& value) {
  field(0, true);
  // The first extension that returns true writes the value; if none does, the object stays empty
  // and getAny later fails on it.
  for (const auto& extension : extensionsSnapshot())
    if (extension->serializeAny(*this, value)) break;
  endObject();
}

// Layout: list count, then per list its key, its element count and one anonymous object per value.
void CSerializer::put(const AnyLists& lists) {
  put(toOffset(lists.size()));
  for (const auto& [key, values] : lists) {
    put(key);
    put(toOffset(values.size()));
    for (const std::any& value : values) putAny(value);
  }
}

// --- Reading -----------------------------------------------------------------

bool CSerializer::attach(const void* bytes, std::size_t size, int mode) {
  if (size > static_cast<std::size_t>(INT_MAX)) {
    // An oversized buffer still resets the reader, to the empty root a failed attach leaves.
    attach(Image(), mode);
    return true;
  }
  return attach(std::make_shared<CMemory>(bytes, static_cast<int>(size)), mode);
}

bool CSerializer::attach(Image image, int mode) {
  m_reading = true;
  m_mode = mode;
  m_image = std::move(image);
  m_data = m_image ? m_image->data() : nullptr;
  m_size = m_image && m_data != nullptr ? static_cast<std::size_t>(m_image->size()) : 0;
  m_tables.clear();
  m_frames.clear();
  m_lastEntered = -1;
  m_pos = 0;
  m_limit = m_size;
  const bool failed = mode == MODE_POSITIONAL ? attachPositional() : attachTabled();
  // Each table may be entered a few times, plus one entry per byte; enterAt refuses once this runs
  // out. Example: a 64-byte image with 2 tables allows 4 * 3 + 64 = 76 entries.
  m_enterBudget = 4 * (m_tables.size() + 1) + m_size;
  if (failed) {
    // A broken image reads as an empty root: every field keeps its default.
    m_tables.clear();
    m_frames.assign(1, Frame{});
    m_limit = 0;
    m_pos = 0;
  }
  return failed;
}

bool CSerializer::attachTabled() {
  if (m_size < 4) return true;
  // The last four bytes give the offset of the table block, which must not run past them.
  const std::size_t tableOffset = loadU32(m_data + m_size - 4);
  if (tableOffset > m_size - 4) return true;
  m_pos = tableOffset;
  m_limit = m_size - 4;
  std::uint32_t count = 0;
  // Each table needs at least eight bytes, its key and field count, so the count cannot exceed
  // what is left.
  if (readCount(count, 8)) return true;
  m_tables.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    Table table;
    if (get(table.key) || readFieldTable(table.fields, 0)) return true;
    m_tables.push_back(std::move(table));
  }
  // stable_sort keeps write order among equal keys, so an enclosing object stays ahead of an
  // object nested at its first byte, which findTable relies on.
  std::stable_sort(m_tables.begin(), m_tables.end(),
                   [](const Table& a, const Table& b) { return a.key < b.key; });
  // The lowest key is the root (key 0 in images this class writes).
  Frame root;
  if (!m_tables.empty()) {
    root.tableIndex = 0;
    m_lastEntered = 0;
  }
  m_frames.push_back(std::move(root));
  // Value reads are limited to the bytes before the table block.
  m_limit = tableOffset;
  m_pos = 0;
  return false;
}

bool CSerializer::attachPositional() {
  Frame root;
  // A positional image opens with the root's field table, and the root ends where the data end.
  if (readFieldTable(root.own, 0)) return true;
  root.end = m_limit;
  m_frames.push_back(std::move(root));
  return false;
}

bool CSerializer::readFieldTable(FieldTable& table, std::size_t base) {
  std::uint32_t count = 0;
  if (readCount(count, 8)) return true;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t id = 0;
    std::uint32_t offset = 0;
    if (get(id) || get(offset)) return true;
    // Stored offsets are relative to base: 0 for the root, the byte after a positional object's
    // length word for nested objects.
    table[id] = toOffset(base + offset);
  }
  return false;
}

const CSerializer::FieldTable& CSerializer::currentTable() const {
  static const FieldTable empty;
  if (m_frames.empty()) return empty;
  const Frame& frame = m_frames.back();
  return frame.tableIndex >= 0 ? m_tables[static_cast<std::size_t>(frame.tableIndex)].fields : frame.own;
}

bool CSerializer::select(std::uint32_t id) {
  if (!m_reading) return true;
  // Id 0 succeeds without moving, so select(0, true) enters the object that begins at the current
  // position.
  if (id == 0) return false;
  const FieldTable& table = currentTable();
  const auto found = table.find(id);
  // On a missing id the position stays where it was.
  if (found == table.end()) return true;
  m_pos = found->second;
  return false;
}

bool CSerializer::select(std::uint32_t id, bool enter) {
  if (select(id)) return true;
  return enter && enterAt(m_pos);
}

// The object that begins at key: the first table with that key after the current
// object's own; among several (objects nested at the same offset, or empty siblings)
// the first one after the object entered last.
int CSerializer::findTable(std::size_t key) const {
  const int current = m_frames.empty() ? -1 : m_frames.back().tableIndex;
  const auto first = std::lower_bound(m_tables.begin(), m_tables.end(), key,
                                      [](const Table& table, std::size_t k) { return table.key < k; });
  int candidate = -1;
  // Example: two empty anonymous objects written back to back both have key 40, at indices 1 and
  // 2. From the root the first entry returns 1; m_lastEntered is then 1, so the next returns 2.
  // Entering again after both falls back to the first candidate, 1.
  for (auto it = first; it != m_tables.end() && it->key == key; ++it) {
    const int index = static_cast<int>(it - m_tables.begin());
    if (index <= current) continue;
    if (candidate < 0) candidate = index;
    if (index > m_lastEntered) return index;
  }
  return candidate;
}

bool CSerializer::enterAt(std::size_t start) {
  // Hostile images could point objects at themselves; nesting depth and the number of
  // entries per image are bounded so that reading stays linear in the image size.
  if (m_frames.size() >= kMaxDepth || m_enterBudget == 0) return true;
  --m_enterBudget;
  if (m_mode == MODE_POSITIONAL) {
    m_pos = start;
    // A positional object is a length word, then its field table; end is measured from the byte
    // after the length word.
    std::uint32_t length = 0;
    if (get(length)) return true;
    Frame frame;
    const std::size_t base = m_pos;
    frame.end = base + length;
    if (readFieldTable(frame.own, base)) return true;
    m_frames.push_back(std::move(frame));
    return false;
  }
  const int index = findTable(start);
  if (index < 0) return true;
  Frame frame;
  frame.tableIndex = index;
  m_frames.push_back(std::move(frame));
  m_lastEntered = index;
  // Reading inside the object starts at its first byte.
  m_pos = m_tables[static_cast<std::size_t>(index)].key;
  return false;
}

bool CSerializer::read(void* bytes, std::size_t length) {
  // Reads past remaining() fail without moving; a zero-length read succeeds whenever reading.
  if (!m_reading || length > remaining()) return true;
  if (length != 0) std::memcpy(bytes, m_data + m_pos, length);
  m_pos += length;
  return false;
}

template <class T>
bool CSerializer::getByte(T& value) {
  std::uint8_t byte = 0;
  if (read(&byte, 1)) return true;
  value = static_cast<T>(byte);
  return false;
}

bool CSerializer::get(bool& value) {
  std::uint8_t byte = 0;
  if (read(&byte, 1)) return true;
  // Any nonzero byte reads as true.
  value = byte != 0;
  return false;
}

bool CSerializer::get(std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (read(bytes, 4)) return true;
  value = loadU32(bytes);
  return false;
}

bool CSerializer::get(std::int32_t& value) {
  std::uint32_t raw = 0;
  if (get(raw)) return true;
  value = static_cast<std::int32_t>(raw);
  return false;
}

bool CSerializer::get(float& value) {
  std::uint32_t bits = 0;
  if (get(bits)) return true;
  std::memcpy(&value, &bits, sizeof value);
  return false;
}

bool CSerializer::readCount(std::uint32_t& count, std::size_t minimumElementSize) {
  const std::size_t start = m_pos;
  std::uint32_t value = 0;
  if (get(value)) return true;
  // Refuses a count whose smallest possible encoding would not fit in the bytes left, which bounds
  // allocations. Example: 100 bytes left and eight-byte elements allow at most 12.
  if (minimumElementSize != 0 && value > remaining() / minimumElementSize) {
    m_pos = start;
    return true;
  }
  count = value;
  return false;
}

bool CSerializer::get(std::string& value) {
  const std::size_t start = m_pos;
  std::uint32_t length = 0;
  if (get(length)) return true;
  // On failure the position goes back to the length word.
  if (length > remaining()) {
    m_pos = start;
    return true;
  }
  value.assign(reinterpret_cast<const char*>(m_data + m_pos), length);
  m_pos += length;
  return false;
}

template <class Container>
bool CSerializer::getStrings(Container& values) {
  const std::size_t start = m_pos;
  std::uint32_t count = 0;
  // Each string takes at least its four-byte length. On any failure the position returns to the
  // count and values keeps its old contents.
  if (readCount(count, 4)) return true;
  Container result;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string value;
    if (get(value)) {
      m_pos = start;
      return true;
    }
    result.insert(result.end(), std::move(value));
  }
  values = std::move(result);
  return false;
}

bool CSerializer::get(std::map<std::string, std::string>& values) {
  const std::size_t start = m_pos;
  std::uint32_t count = 0;
  // Each pair takes at least two length words, eight bytes.
  if (readCount(count, 8)) return true;
  std::map<std::string, std::string> result;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key;
    std::string value;
    if (get(key) || get(value)) {
      m_pos = start;
      return true;
    }
    result[std::move(key)] = std::move(value);
  }
  values = std::move(result);
  return false;
}

bool CSerializer::get(std::set<std::int32_t>& values) {
  const std::size_t start = m_pos;
  std::uint32_t count = 0;
  if (readCount(count, 4)) return true;
  std::set<std::int32_t> result;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t value = 0;
    if (get(value)) {
      m_pos = start;
      return true;
    }
    result.insert(value);
  }
  values = std::move(result);
  return false;
}

bool CSerializer::get(std::map<std::int32_t, std::set<std::int32_t>>& values) {
  const std::size_t start = m_pos;
  std::uint32_t count = 0;
  // Each entry takes at least a key and a set count, eight bytes.
  if (readCount(count, 8)) return true;
  std::map<std::int32_t, std::set<std::int32_t>> result;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t key = 0;
    std::set<std::int32_t> set;
    if (get(key) || get(set)) {
      m_pos = start;
      return true;
    }
    result[key] = std::move(set);
  }
  values = std::move(result);
  return false;
}

bool CSerializer::get(ISerializable& value) {
  if (select(0, true)) return true;
  // Returns success once the object is entered, whatever deserialize does.
  value.deserialize(*this);
  endObject();
  return false;
}

bool CSerializer::getAny(std::any& value) {
  if (select(0, true)) return true;
  std::any result = readAnyObject();
  endObject();
  // No extension recognising the object counts as failure and leaves value as it was.
  if (!result.has_value()) return true;
  value = std::move(result);
  return false;
}

std::any CSerializer::readAnyObject() {
  const std::size_t start = m_pos;
  for (const auto& extension : extensionsSnapshot()) {
    // Each extension starts at the object's first byte, whatever the previous one consumed.
    m_pos = start;
    std::any result = extension->deserializeAny(*this);
    if (result.has_value()) return result;
  }
  return {};
}

bool CSerializer::get(AnyLists& lists) {
  const std::size_t start = m_pos;
  std::uint32_t count = 0;
  if (readCount(count, 8)) return true;
  AnyLists result;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key;
    std::uint32_t infoCount = 0;
    // An element count above objectBudget() is refused before any element is read.
    if (get(key) || get(infoCount) || infoCount > objectBudget()) {
      m_pos = start;
      return true;
    }
    std::vector<std::any>& values = result[key];
    for (std::uint32_t j = 0; j < infoCount; ++j) {
      // Each element is an anonymous object beginning at the current position.
      if (select(0, true)) {
        m_pos = start;
        return true;
      }
      // An object no extension knows keeps its place in the list as an empty value.
      values.push_back(readAnyObject());
      endObject();
    }
  }
  lists = std::move(result);
  return false;
}

void CSerializer::put(const std::vector<std::string>& values) {
  putStrings(values);
}
void CSerializer::put(const std::deque<std::string>& values) {
  putStrings(values);
}
void CSerializer::put(const std::set<std::string>& values) {
  putStrings(values);
}
bool CSerializer::get(std::vector<std::string>& values) {
  return getStrings(values);
}
bool CSerializer::get(std::deque<std::string>& values) {
  return getStrings(values);
}
bool CSerializer::get(std::set<std::string>& values) {
  return getStrings(values);
}
bool CSerializer::get(char& value) {
  return getByte(value);
}
bool CSerializer::get(std::int8_t& value) {
  return getByte(value);
}
bool CSerializer::get(std::uint8_t& value) {
  return getByte(value);
}

// --- Extensions --------------------------------------------------------------

void CSerializer::registerExtension(const std::shared_ptr<ISerializerExtension>& extension) {
  if (!extension) return;
  std::lock_guard<std::mutex> lock(g_extensionMutex);
  auto& list = extensionList();
  // A null or already registered extension is ignored; extensions are tried in registration order.
  if (std::find(list.begin(), list.end(), extension) == list.end()) list.push_back(extension);
}

void CSerializer::unregisterExtension(const std::shared_ptr<ISerializerExtension>& extension) {
  std::lock_guard<std::mutex> lock(g_extensionMutex);
  auto& list = extensionList();
  // Removes every entry equal to this pointer; one never registered changes nothing.
  list.erase(std::remove(list.begin(), list.end(), extension), list.end());
}

}  // namespace velmora
