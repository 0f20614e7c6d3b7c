// CSerializer: the tagged binary image. Values are written in sequence; every open
// object keeps a table from field id to the offset where the field begins, and all
// tables are appended at the end with a trailing u32 giving where they start. Readers
// look fields up by id, so unknown ids are skipped and missing ids keep defaults.
// Reading never goes past the image: a value that does not fit leaves its destination
// unchanged, and counts are checked against the bytes left before anything is allocated.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/CBinaryStream.h"
#include "core/CMemory.h"
#include "save/ISerializable.h"

namespace velmora {

class CSerializer {
 public:
  // Read modes. Only the tabled form is ever written.
  enum Mode : int { MODE_TABLED = 0, MODE_POSITIONAL = 1 };
  using Image = std::shared_ptr<CMemory>;
  using AnyLists = std::map<std::string, std::vector<std::any>>;

  class CFieldWriter;
  class CFieldReader;

  explicit CSerializer(std::size_t capacity = 1024);

  // --- Writing. The root object (key 0) is open from construction.
  // Records id -> current offset in the innermost object; id 0 records nothing.
  void field(std::uint32_t id);
  // As field(id), and when open is true also opens a nested object starting here.
  void field(std::uint32_t id, bool open);
  // Closes the innermost object (writing) or leaves it (reading). The root stays.
  void endObject();
  void write(const void* bytes, std::size_t length);
  // Closes every open object, appends the table section and its offset. The image is
  // empty when called twice or after attach.
  Image finish();
  std::size_t offset() const { return static_cast<std::size_t>(m_out.position()); }

  // --- Reading. Returns true when the image cannot be read in that mode.
  bool attach(Image image, int mode = MODE_TABLED);
  // The same over a copy of the bytes.
  bool attach(const void* bytes, std::size_t size, int mode = MODE_TABLED);
  // True when the current object has no such field; otherwise moves to it.
  // Id 0 names the value at the current position.
  bool select(std::uint32_t id);
  // As select(id); with enter, the field's nested object becomes the current one.
  bool select(std::uint32_t id, bool enter);
  // Copies length bytes, or nothing (returning true) when fewer remain.
  bool read(void* bytes, std::size_t length);
  std::size_t position() const { return m_pos; }
  std::size_t remaining() const { return m_pos < m_limit ? m_limit - m_pos : 0; }
  bool isReading() const { return m_reading; }

  // --- Primitive encodings.
  void put(bool value) { put(static_cast<std::uint8_t>(value ? 1 : 0)); }
  void put(char value) { put(static_cast<std::uint8_t>(value)); }
  void put(std::int8_t value) { put(static_cast<std::uint8_t>(value)); }
  void put(std::uint8_t value) { write(&value, 1); }
  void put(std::int32_t value) { put(static_cast<std::uint32_t>(value)); }
  void put(std::uint32_t value);
  void put(float value);
  void put(const std::string& value);
  void put(const std::vector<std::string>& values);
  void put(const std::deque<std::string>& values);
  void put(const std::set<std::string>& values);
  void put(const std::map<std::string, std::string>& values);
  // u32 count, then the values ascending.
  void put(const std::set<std::int32_t>& values);
  // u32 count, then per entry (ascending key): the key and its set as above.
  void put(const std::map<std::int32_t, std::set<std::int32_t>>& values);
  // An anonymous nested object.
  void put(const ISerializable& value);
  // A type-erased value, as an anonymous object written by the first extension that knows it.
  void putAny(const std::any& value);
  void put(const AnyLists& lists);
  template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  void put(T value) {
    put(static_cast<std::uint32_t>(value));
  }
  template <class T, std::enable_if_t<std::is_base_of_v<ISerializable, T>, int> = 0>
  void put(const std::vector<T>& values);

  // Each get returns true on failure and then leaves value unchanged.
  bool get(bool& value);
  bool get(char& value);
  bool get(std::int8_t& value);
  bool get(std::uint8_t& value);
  bool get(std::int32_t& value);
  bool get(std::uint32_t& value);
  bool get(float& value);
  bool get(std::string& value);
  bool get(std::vector<std::string>& values);
  bool get(std::deque<std::string>& values);
  bool get(std::set<std::string>& values);
  bool get(std::map<std::string, std::string>& values);
  bool get(std::set<std::int32_t>& values);
  bool get(std::map<std::int32_t, std::set<std::int32_t>>& values);
  bool get(ISerializable& value);
  bool getAny(std::any& value);
  bool get(AnyLists& lists);
  template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  bool get(T& value);
  template <class T, std::enable_if_t<std::is_base_of_v<ISerializable, T>, int> = 0>
  bool get(std::vector<T>& values);

  // The process-wide ordered list of extensions for type-erased values.
  static void registerExtension(const std::shared_ptr<ISerializerExtension>& extension);
  static void unregisterExtension(const std::shared_ptr<ISerializerExtension>& extension);

 private:
  using FieldTable = std::unordered_map<std::uint32_t, std::uint32_t>;
  struct Table {
    std::uint32_t key = 0;
    FieldTable fields;
  };
  // An object being read: a table of the tabled section (index >= 0), or its own table
  // (positional mode), with the position where it ends (positional mode).
  struct Frame {
    int tableIndex = -1;
    FieldTable own;
    std::size_t end = 0;
  };

  template <class Container>
  void putStrings(const Container& values);
  template <class Container>
  bool getStrings(Container& values);
  template <class T>
  bool getByte(T& value);
  bool readCount(std::uint32_t& count, std::size_t minimumElementSize);
  // Asks the extensions for the value of the object just entered.
  std::any readAnyObject();
  // Upper bound for a count of nested objects that may occupy no bytes at all.
  std::size_t objectBudget() const { return remaining() + m_tables.size() + 1; }

  bool attachTabled();
  bool attachPositional();
  bool readFieldTable(FieldTable& table, std::size_t base);
  bool enterAt(std::size_t start);
  int findTable(std::size_t key) const;
  const FieldTable& currentTable() const;

  // Writing state.
  CBinaryStream m_out;
  std::vector<Table> m_written;     // every object, in the order it was opened
  std::vector<std::size_t> m_open;  // indexes into m_written of the open objects
  bool m_finished = false;

  // Reading state.
  bool m_reading = false;
  int m_mode = MODE_TABLED;
  Image m_image;
  const std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_pos = 0;
  std::size_t m_limit = 0;
  std::vector<Table> m_tables;  // ascending key; ties in the order the objects opened
  std::vector<Frame> m_frames;
  int m_lastEntered = -1;
  std::size_t m_enterBudget = 0;
  static constexpr std::size_t kMaxDepth = 256;
};

// Field tables. A class lists its fields once, in a template that takes the object and
// a field visitor: fields(id, member) for every field, in write order. CFieldWriter
// turns that list into field records and values; CFieldReader into selects and reads.
class CSerializer::CFieldWriter {
 public:
  static constexpr bool kReading = false;
  explicit CFieldWriter(CSerializer& serializer) : m_serializer(serializer) {}
  template <class T>
  void operator()(std::uint32_t id, const T& value) {
    if constexpr (std::is_base_of_v<ISerializable, T>) {
      m_serializer.field(id, true);
      value.serialize(m_serializer);
      m_serializer.endObject();
    } else if constexpr (std::is_same_v<T, std::any>) {
      m_serializer.field(id);
      m_serializer.putAny(value);
    } else {
      m_serializer.field(id);
      m_serializer.put(value);
    }
  }
  CSerializer& serializer() { return m_serializer; }

 private:
  CSerializer& m_serializer;
};

class CSerializer::CFieldReader {
 public:
  static constexpr bool kReading = true;
  explicit CFieldReader(CSerializer& serializer) : m_serializer(serializer) {}
  // Returns true when the field is missing or unreadable; the member keeps its value.
  template <class T>
  bool operator()(std::uint32_t id, T& value) {
    if constexpr (std::is_base_of_v<ISerializable, T>) {
      if (m_serializer.select(id, true)) return true;
      value.deserialize(m_serializer);
      m_serializer.endObject();
      return false;
    } else if constexpr (std::is_same_v<T, std::any>) {
      return m_serializer.select(id) || m_serializer.getAny(value);
    } else {
      return m_serializer.select(id) || m_serializer.get(value);
    }
  }
  CSerializer& serializer() { return m_serializer; }

 private:
  CSerializer& m_serializer;
};

template <class T, std::enable_if_t<std::is_enum_v<T>, int>>
bool CSerializer::get(T& value) {
  std::uint32_t raw = 0;
  if (get(raw)) return true;
  value = static_cast<T>(raw);
  return false;
}

template <class T, std::enable_if_t<std::is_base_of_v<ISerializable, T>, int>>
void CSerializer::put(const std::vector<T>& values) {
  put(static_cast<std::uint32_t>(values.size()));
  for (const T& value : values) put(static_cast<const ISerializable&>(value));
}

template <class T, std::enable_if_t<std::is_base_of_v<ISerializable, T>, int>>
bool CSerializer::get(std::vector<T>& values) {
  std::uint32_t count = 0;
  const std::size_t start = m_pos;
  if (get(count)) return true;
  if (count > objectBudget()) {
    m_pos = start;
    return true;
  }
  std::vector<T> result;
  for (std::uint32_t i = 0; i < count; ++i) {
    T value;
    if (get(static_cast<ISerializable&>(value))) {
      m_pos = start;
      return true;
    }
    result.push_back(std::move(value));
  }
  values = std::move(result);
  return false;
}

}  // namespace velmora
