// Round trips of every encoding, the exact image layout, readers that know more or
// fewer fields than the writer, the positional form, and hostile images.
#include "save/CSerializer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmora {
namespace {

// Right is 7 rather than 1, so the round trip proves the enum's value is stored, not its position.
enum class Align : int { Left = 0, Right = 7 };

// One describe template serves both directions, so writer and reader visit the same field numbers;
// Self is const when writing.
struct Inner : ISerializable {
  std::int32_t number = 0;
  std::string text;
  template <class Self, class Fields>
  static void describe(Self& self, Fields& fields) {
    fields(1, self.number);
    fields(2, self.text);
  }
  void serialize(CSerializer& s) const override {
    CSerializer::CFieldWriter w(s);
    describe(*this, w);
  }
  void deserialize(CSerializer& s) override {
    CSerializer::CFieldReader r(s);
    describe(*this, r);
  }
  // Needed for EXPECT_EQ on Inner and on vectors of Inner.
  bool operator==(const Inner& o) const { return number == o.number && text == o.text; }
};

// A value only the test extension knows.
struct Tween {
  std::int32_t time = 0;
  float diff = 0;
};

class TweenExtension : public ISerializerExtension {
 public:
  // Only Tween is handled; any other value is declined by returning false. Its time and diff go
  // out as fields 6 and 7.
  bool serializeAny(CSerializer& s, const std::any& value) override {
    const Tween* tween = std::any_cast<Tween>(&value);
    if (tween == nullptr) return false;
    s.field(6);
    s.put(tween->time);
    s.field(7);
    s.put(tween->diff);
    return true;
  }
  // select and get return true on failure, so a missing or unreadable time yields an empty any,
  // while a missing diff leaves 0.
  std::any deserializeAny(CSerializer& s) override {
    Tween tween;
    if (s.select(6) || s.get(tween.time)) return {};
    if (!s.select(7)) s.get(tween.diff);
    return tween;
  }
};

// One member for each encoding exercised here, from single bytes through containers, nested
// objects and type-erased values.
struct Everything : ISerializable {
  bool flag = false;
  char letter = 0;
  std::int8_t small = 0;
  std::uint8_t byte = 0;
  std::int32_t number = 0;
  std::uint32_t colour = 0;
  float scale = 0;
  Align align = Align::Left;
  std::string name;
  std::vector<std::string> list;
  std::deque<std::string> queue;
  std::set<std::string> names;
  std::map<std::string, std::string> map;
  Inner inner;
  std::vector<Inner> inners;
  std::any tween;
  CSerializer::AnyLists tweens;

  // These numbers are what an image stores; other tests write fields 5 and 14 by number and expect
  // them to land in number and inner.
  template <class Self, class Fields>
  static void describe(Self& self, Fields& fields) {
    fields(1, self.flag);
    fields(2, self.letter);
    fields(3, self.small);
    fields(4, self.byte);
    fields(5, self.number);
    fields(6, self.colour);
    fields(7, self.scale);
    fields(8, self.align);
    fields(9, self.name);
    fields(10, self.list);
    fields(11, self.queue);
    fields(12, self.names);
    fields(13, self.map);
    fields(14, self.inner);
    fields(15, self.inners);
    fields(16, self.tween);
    fields(17, self.tweens);
  }
  void serialize(CSerializer& s) const override {
    CSerializer::CFieldWriter w(s);
    describe(*this, w);
  }
  void deserialize(CSerializer& s) override {
    CSerializer::CFieldReader r(s);
    describe(*this, r);
  }
};

class SerializerTest : public ::testing::Test {
 protected:
  // The extension registry is reached through static calls, so each test registers the Tween
  // extension and TearDown removes it for the tests that follow.
  void SetUp() override { CSerializer::registerExtension(m_extension); }
  void TearDown() override { CSerializer::unregisterExtension(m_extension); }
  std::shared_ptr<TweenExtension> m_extension = std::make_shared<TweenExtension>();
};

// Serializes object as the root and finishes the writer into an image.
CSerializer::Image imageOf(const ISerializable& object) {
  CSerializer writer(16);
  object.serialize(writer);
  return writer.finish();
}

using Bytes = std::vector<std::uint8_t>;

// A null image gives no bytes, so failed writes compare as empty.
Bytes bytesOf(const CSerializer::Image& image) {
  return image ? Bytes(image->data(), image->data() + image->size()) : Bytes();
}

// Reads four bytes in host order; memcpy avoids an unaligned load at offsets that are not
// multiples of four.
std::uint32_t u32At(const Bytes& image, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, image.data() + offset, 4);
  return value;
}

TEST_F(SerializerTest, EveryEncodingRoundTrips) {
  Everything out;
  out.flag = true;
  out.letter = 'x';
  out.small = -5;
  out.byte = 200;
  out.number = -123456;
  out.colour = 0xFF102030u;
  out.scale = 1.5f;
  out.align = Align::Right;
  // An embedded NUL, an empty list element, an empty map key, default-built nested objects and an
  // empty tween list each hit an edge of their encoding.
  out.name = std::string("a\0b", 3);
  out.list = {"one", "", "three"};
  out.queue = {"q1", "q2"};
  out.names = {"b", "a"};
  out.map = {{"k", "v"}, {"", "empty key"}};
  out.inner.number = 42;
  out.inner.text = "nested";
  out.inners.resize(3);
  out.inners[0].number = 1;
  out.inners[2].text = "third";
  out.tween = Tween{300, -2.5f};
  out.tweens["backlog_up_in"] = {std::any(Tween{1, 0.5f}), std::any(Tween{2, 1.0f})};
  out.tweens["empty"] = {};

  CSerializer reader;
  ASSERT_FALSE(reader.attach(imageOf(out)));
  Everything in;
  in.deserialize(reader);
  EXPECT_TRUE(in.flag);
  EXPECT_EQ(in.letter, 'x');
  EXPECT_EQ(in.small, -5);
  EXPECT_EQ(in.byte, 200);
  EXPECT_EQ(in.number, -123456);
  EXPECT_EQ(in.colour, 0xFF102030u);
  EXPECT_EQ(in.scale, 1.5f);
  EXPECT_EQ(in.align, Align::Right);
  EXPECT_EQ(in.name, out.name);
  EXPECT_EQ(in.list, out.list);
  EXPECT_EQ(in.queue, out.queue);
  EXPECT_EQ(in.names, out.names);
  EXPECT_EQ(in.map, out.map);
  EXPECT_EQ(in.inner, out.inner);
  EXPECT_EQ(in.inners, out.inners);
  ASSERT_TRUE(in.tween.has_value());
  EXPECT_EQ(std::any_cast<Tween>(in.tween).time, 300);
  EXPECT_EQ(std::any_cast<Tween>(in.tween).diff, -2.5f);
  ASSERT_EQ(in.tweens.size(), 2u);
  ASSERT_EQ(in.tweens["backlog_up_in"].size(), 2u);
  EXPECT_EQ(std::any_cast<Tween>(in.tweens["backlog_up_in"][1]).time, 2);
  EXPECT_TRUE(in.tweens["empty"].empty());
}

TEST_F(SerializerTest, ImageLayoutIsFixed) {
  // Root with field 3 = int 7 and field 1 = an empty map.
  CSerializer writer;
  writer.field(3);
  writer.put(std::int32_t{7});
  writer.field(1);
  writer.put(std::map<std::string, std::string>{});
  // Data section: the int at 0 and the empty map's count at 4. The table section at 8 holds object
  // count 1, the root's key 0, its entry count 2 and two (field, offset) pairs; the last four
  // bytes give its offset. Total: 8 + 4 + 8 + 16 + 4 = 40 bytes.
  const Bytes image = bytesOf(writer.finish());
  // data (4 + 4), table section: 1 object, key 0, 2 entries of 8, trailer.
  ASSERT_EQ(image.size(), 8u + 4 + 8 + 16 + 4);
  EXPECT_EQ(u32At(image, 0), 7u);
  EXPECT_EQ(u32At(image, 4), 0u);  // an empty map is its count alone
  EXPECT_EQ(u32At(image, image.size() - 4), 8u);
  EXPECT_EQ(u32At(image, 8), 1u);   // exactly one object: the root
  EXPECT_EQ(u32At(image, 12), 0u);  // key 0
  EXPECT_EQ(u32At(image, 16), 2u);
  // The order of entries in a table is not checked, so the pairs are compared as a map: field 3 at
  // offset 0, field 1 at offset 4.
  std::map<std::uint32_t, std::uint32_t> entries = {{u32At(image, 20), u32At(image, 24)},
                                                    {u32At(image, 28), u32At(image, 32)}};
  EXPECT_EQ(entries, (std::map<std::uint32_t, std::uint32_t>{{3, 0}, {1, 4}}));
}

TEST_F(SerializerTest, NestedObjectsAreTabledByTheirStartOffset) {
  Inner inner;
  inner.number = 9;
  CSerializer writer;
  writer.field(1);
  writer.put(std::int32_t{5});
  // The second argument opens field 2 as a nested object, which endObject closes.
  writer.field(2, true);
  inner.serialize(writer);
  writer.endObject();
  const Bytes image = bytesOf(writer.finish());
  const std::size_t tables = u32At(image, image.size() - 4);
  EXPECT_EQ(u32At(image, tables), 2u);
  EXPECT_EQ(u32At(image, tables + 4), 0u);       // root first
  // The root table takes 4 (key) + 4 (count) + 2 × 8 = 24 bytes, so the next table's key sits
  // there; it is 4 because the nested object starts right after the root's 4-byte int.
  EXPECT_EQ(u32At(image, tables + 4 + 24), 4u);  // after the root (key, count, 2 entries): offset 4
}

// The writer knows more than the reader: an unknown nested object and unknown plain
// fields come first, yet the fields both know are found.
struct NewWriter : ISerializable {
  void serialize(CSerializer& s) const override {
    // Unknown fields 20 and 21 come before the known ones, so the reader must find 14 and 5
    // through the table rather than by order.
    s.field(20, true);
    Inner unknown;
    unknown.number = 77;
    unknown.serialize(s);
    s.endObject();
    s.field(21);
    s.put(std::string("future"));
    Inner known;
    known.number = 5;
    known.text = "known";
    s.field(14, true);
    known.serialize(s);
    s.endObject();
    s.field(5);
    s.put(std::int32_t{11});
  }
  void deserialize(CSerializer&) override {}
};

TEST_F(SerializerTest, ReaderSkipsUnknownFieldsAndKeepsDefaultsForMissingOnes) {
  CSerializer reader;
  ASSERT_FALSE(reader.attach(imageOf(NewWriter())));
  Everything in;
  in.name = "default";
  in.map = {{"keep", "me"}};
  in.deserialize(reader);
  EXPECT_EQ(in.number, 11);
  EXPECT_EQ(in.inner.number, 5);
  EXPECT_EQ(in.inner.text, "known");
  EXPECT_EQ(in.name, "default");
  EXPECT_EQ(in.map.at("keep"), "me");

  // The reverse: a reader that knows more fields than an old writer wrote.
  Inner old;
  old.number = 3;
  CSerializer second;
  ASSERT_FALSE(second.attach(imageOf(old)));
  Everything wide;
  wide.number = 99;
  wide.inner.text = "untouched";
  wide.deserialize(second);
  // Inner's image has only fields 1 and 2, so field 5 is absent and number keeps 99.
  EXPECT_EQ(wide.number, 99);  // Inner's field 1 is Everything's flag, not number
  EXPECT_TRUE(wide.flag);      // 3 as one byte
  EXPECT_EQ(wide.inner.text, "untouched");
}

TEST_F(SerializerTest, MissingFieldLeavesThePositionAlone) {
  CSerializer writer;
  writer.field(1);
  writer.put(std::int32_t{1});
  writer.field(2);
  writer.put(std::int32_t{2});
  CSerializer reader;
  ASSERT_FALSE(reader.attach(writer.finish()));
  // select(9) then fails without moving the read position, so get still reads field 2's value.
  ASSERT_FALSE(reader.select(2));
  EXPECT_TRUE(reader.select(9));
  std::int32_t value = 0;
  EXPECT_FALSE(reader.get(value));
  EXPECT_EQ(value, 2);
}

// Each vector element is a nested object tabled by its own start offset, so reading field 2 first
// still reaches the right elements.
TEST_F(SerializerTest, FieldsReadInAnyOrderFindTheirNestedObjects) {
  CSerializer writer;
  Inner a, b;
  a.number = 1;
  b.number = 2;
  writer.field(1);
  writer.put(std::vector<Inner>{a, b});
  writer.field(2);
  writer.put(std::vector<Inner>{b, a, b});
  CSerializer reader;
  ASSERT_FALSE(reader.attach(writer.finish()));
  std::vector<Inner> second, first;
  ASSERT_FALSE(reader.select(2) || reader.get(second));
  ASSERT_FALSE(reader.select(1) || reader.get(first));
  EXPECT_EQ(first, (std::vector<Inner>{a, b}));
  EXPECT_EQ(second, (std::vector<Inner>{b, a, b}));
}

TEST_F(SerializerTest, UnknownTypeErasedValueLeavesAnEmptyObject) {
  CSerializer writer;
  writer.field(1);
  // No extension handles std::string, yet the writer still records field 1, and field 2 follows
  // it.
  writer.putAny(std::any(std::string("nobody knows me")));
  writer.field(2);
  writer.put(std::int32_t{8});
  CSerializer reader;
  ASSERT_FALSE(reader.attach(writer.finish()));
  std::any value = 5;
  // getAny fails and leaves value at 5, but field 2 after it stays readable.
  EXPECT_TRUE(reader.select(1) || reader.getAny(value));
  EXPECT_EQ(std::any_cast<int>(value), 5);
  std::int32_t after = 0;
  EXPECT_FALSE(reader.select(2) || reader.get(after));
  EXPECT_EQ(after, 8);
}

// Appends little-endian whatever the host's byte order.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST_F(SerializerTest, PositionalImagesReadWithRelativeNestedTables) {
  // Root table {1 -> 20, 2 -> 24}; at 20 an int; at 24 a nested object of X bytes whose
  // table {2 -> 4} is relative to just after X; reading goes on at its end.
  std::vector<std::uint8_t> image;
  // Offsets: root count at 0, pairs at 4 to 19, the int at 20, X at 24, the nested count at P =
  // 28, its pair (2, 12) at 32, text length at 40, abc at 44, padding up to 49.
  appendU32(image, 2);
  appendU32(image, 1), appendU32(image, 20);
  appendU32(image, 2), appendU32(image, 24);
  appendU32(image, 1234);  // offset 20
  const std::size_t xAt = image.size();
  appendU32(image, 0);  // X, patched below
  appendU32(image, 1);
  appendU32(image, 2), appendU32(image, 12);  // text at P + 12
  appendU32(image, 3);
  image.insert(image.end(), {'a', 'b', 'c'});
  image.insert(image.end(), {0xEE, 0xEE});  // unread padding inside the object
  // X counts the bytes after its own field: 49 − 24 − 4 = 21.
  const std::uint32_t x = static_cast<std::uint32_t>(image.size() - xAt - 4);
  std::memcpy(image.data() + xAt, &x, 4);
  appendU32(image, 555);  // after the object

  CSerializer reader;
  // In positional mode the root table is read from the start of the image; no trailer is written
  // here.
  ASSERT_FALSE(reader.attach(image.data(), image.size(), CSerializer::MODE_POSITIONAL));
  Everything in;
  in.deserialize(reader);
  // Field 6 is absent, so colour stays 0; field 1 is read as a bool from the first byte of 1234.
  EXPECT_EQ(in.colour, 0u);
  // Field 1 is a bool there: the first byte of 1234.
  EXPECT_TRUE(in.flag);
  CSerializer again;
  ASSERT_FALSE(again.attach(image.data(), image.size(), CSerializer::MODE_POSITIONAL));
  Inner inner;
  // A second reader enters field 2 directly as a nested object.
  ASSERT_FALSE(again.select(2, true));
  inner.deserialize(again);
  // endObject jumps to P + X = 49, past the unread padding, so the next get reads 555.
  again.endObject();
  EXPECT_EQ(inner.text, "abc");
  std::uint32_t after = 0;
  EXPECT_FALSE(again.get(after));
  EXPECT_EQ(after, 555u);
}

// Every image here is broken; name may be left alone or read in full, but never partly.
TEST_F(SerializerTest, HostileImagesKeepDefaults) {
  Everything full;
  full.name = "name";
  full.list = {"a", "b"};
  full.inners.resize(2);
  const Bytes good = bytesOf(imageOf(full));

  std::vector<Bytes> bad;
  // Truncations every 7 bytes, from empty up to short of the whole image.
  for (std::size_t cut = 0; cut < good.size(); cut += 7)
    bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
  Bytes pastEnd = good;
  // The trailer now points the table section past the end.
  std::memset(pastEnd.data() + pastEnd.size() - 4, 0xFF, 4);  // table section past the end
  bad.push_back(pastEnd);
  Bytes hugeCount;
  // Fields 10 and 15 both point at offset 0, a count of 0xFFFFFFF0, far more elements than the
  // image holds; the final 4 puts the table section right after that count.
  appendU32(hugeCount, 0xFFFFFFF0u);  // list count in the billions
  appendU32(hugeCount, 1);            // one object
  appendU32(hugeCount, 0), appendU32(hugeCount, 2);
  appendU32(hugeCount, 10), appendU32(hugeCount, 0);  // list
  appendU32(hugeCount, 15), appendU32(hugeCount, 0);  // vector of objects
  appendU32(hugeCount, 4);
  bad.push_back(hugeCount);

  for (const auto& image : bad) {
    CSerializer reader;
    // Some images are refused by attach; deserialize still runs afterwards and must keep the
    // defaults.
    reader.attach(image.data(), image.size());
    Everything in;
    in.name = "kept";
    in.list = {"kept"};
    in.deserialize(reader);
    // The oversized count must neither replace list nor create any inners.
    if (image == hugeCount) {
      EXPECT_EQ(in.list, std::vector<std::string>{"kept"});
      EXPECT_TRUE(in.inners.empty());
    }
    EXPECT_TRUE(in.name == "kept" || in.name == "name");
  }
}

}  // namespace
}  // namespace velmora
