// Defaults, tag text and saved form of CFontProperty. One field list serves writing and
// reading, so the two cannot drift apart.
#include "text/CFontProperty.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "file/Charset.h"
#include "save/CSerializer.h"

namespace velmora {

namespace {

// ＭＳ ゴシック
const char* const kDefaultFace = "\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";

// Uppercase hex with a "0x" prefix and no zero padding, so 0xFFFFFF gives "0xFFFFFF" and 0 gives
// "0x0". Sixteen bytes hold the prefix, eight digits and the terminator.
std::string hexText(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// Only the mode values 1, 2 and 4 have their own word; 0, 3 and every other value are written as
// "normal".
const char* layerModeName(std::int32_t mode) {
  switch (mode) {
    case 1:
      return "add";
    case 2:
      return "multiply";
    case 4:
      return "screen";
    default:
      return "normal";
  }
}

// Indexes follow the Align enum, and any value outside 0 to 3 is written as "left" instead of
// reading past the table.
const char* alignName(std::int32_t align) {
  static const char* const kNames[] = {"left", "center", "right", "equalize"};
  return align >= 0 && align <= 3 ? kNames[align] : "left";
}

// Bit n of style picks word n, in the order of the Style enum (1 single up to 64 strikeout), and
// bits above 64 are ignored. Words are joined by a backslash and comma, unlike the plain commas
// between pairs, so style 10 (shadow 2 plus bold 8) gives "shadow\,bold" and style 0 gives an
// empty value.
std::string styleWords(std::uint32_t style) {
  static const char* const kWords[] = {"single", "shadow",    "outline",  "bold",
                                       "italic", "underline", "strikeout"};
  std::string words;
  for (int bit = 0; bit < 7; ++bit) {
    if ((style & (1u << bit)) == 0) continue;
    if (!words.empty()) words += "\\,";
    words += kWords[bit];
  }
  return words;
}

// Appends ",key,value" pairs to the tag text.
class CTagText {
 public:
  // The text starts as the tag name, and each add appends ",key,value", giving
  // "font,left,0,top,0,...".
  CTagText() : m_text("font") {}
  CTagText& add(const char* key, const std::string& value) {
    m_text.append(",").append(key).append(",").append(value);
    return *this;
  }
  CTagText& add(const char* key, float value) { return add(key, shortestFloatText(value)); }
  CTagText& add(const char* key, bool value) { return add(key, std::string(value ? "1" : "0")); }
  CTagText& addHex(const char* key, std::uint32_t value) { return add(key, hexText(value)); }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace

// rubyface is declared after face in the class, so it is initialised after it and copies the face
// that has already been converted.
CFontProperty::CFontProperty(int charsetMode) : face(fromUtf8(kDefaultFace, charsetMode)), rubyface(face) {}

// Whole digits are always written, so 640 stays 640 and never becomes 6.4e+02.
std::string shortestFloatText(float value) {
  // wholeDigits counts the digits before the point, up to 9: for 640 the loop sees 640, 64, then
  // 6.4, which gives 3. Precision then starts at that count, so "%.3g" prints "640" instead of the
  // "6e+02" that "%.1g" would give.
  char buffer[48];
  int wholeDigits = 1;
  for (float magnitude = std::fabs(value); magnitude >= 10 && wholeDigits < 9; magnitude /= 10) ++wholeDigits;
  // Each pass adds one significant digit until strtof reads the text back as exactly value; 0.1f
  // stops at "%.1g" with "0.1". If no precision matches, as for NaN, which never equals itself,
  // the text printed at precision 9 is returned.
  for (int precision = wholeDigits; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  return buffer;
}

// Alphas are kept from 0 to 1 and written times 255, and scales are kept as factors and written
// times 100, so entirealpha 0.5 gives "127.5" and xscale 1 gives "100". Keys always appear in this
// fixed order.
std::string CFontProperty::toTagText() const {
  CTagText tag;
  tag.add("left", left).add("top", top).add("width", width).add("height", height);
  tag.add("entirealpha", entirealpha * 255).add("entireanchorx", entireanchorx);
  tag.add("entireanchory", entireanchory).add("entirerotate", entirerotate);
  tag.add("alpha", alpha * 255).add("rotate", rotate);
  // size and rubysize are uint8_t, which would be ambiguous between the float and bool overloads
  // of add, so they are written as integers through std::to_string.
  tag.add("size", std::to_string(size)).add("rubysize", std::to_string(rubysize));
  tag.add("spacetop", spacetop).add("spacemiddle", spacemiddle).add("spacebottom", spacebottom);
  tag.add("kerning", kerning).add("rubykerning", rubykerning);
  tag.add("entirexscale", entirexscale * 100).add("entireyscale", entireyscale * 100);
  tag.add("xscale", xscale * 100).add("yscale", yscale * 100);
  tag.addHex("color", color).addHex("shadowcolor", shadowcolor).addHex("outlinecolor", outlinecolor);
  tag.add("face", face).add("rubyface", rubyface);
  tag.add("anchorcenter", anchorcenter).add("visible", visible).add("vertical", vertical).add("hung", hung);
  tag.add("layermode", std::string(layerModeName(layermode)));
  tag.add("align", std::string(alignName(align)));
  tag.add("style", styleWords(style));
  return tag.text();
}

// Each call pairs a fixed number with one member, and serialize and deserialize both walk this one
// list, so the written order and the read order match. The built-in comma operator runs the calls
// left to right, in number order.
template <class Self, class Fields>
void CFontProperty::describeFields(Self& self, Fields& fields) {
  fields(1, self.left), fields(2, self.top), fields(3, self.width), fields(4, self.height);
  fields(5, self.entireanchorx), fields(6, self.entireanchory), fields(7, self.anchorcenter);
  fields(8, self.entirealpha), fields(9, self.entirexscale), fields(10, self.entireyscale);
  fields(11, self.entirerotate), fields(12, self.layermode), fields(13, self.visible);
  fields(14, self.alpha), fields(15, self.xscale), fields(16, self.yscale), fields(17, self.rotate);
  fields(18, self.face), fields(19, self.rubyface), fields(20, self.size), fields(21, self.rubysize);
  fields(22, self.spacetop), fields(23, self.spacemiddle), fields(24, self.spacebottom);
  fields(25, self.kerning), fields(26, self.rubykerning), fields(27, self.color);
  fields(28, self.shadowcolor), fields(29, self.outlinecolor), fields(30, self.align);
  fields(31, self.style), fields(32, self.vertical), fields(33, self.hung);
}

// Self is const CFontProperty here, so the writer only gets const references.
void CFontProperty::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  describeFields(*this, writer);
}

// With a non-const Self the reader can assign each member in place.
void CFontProperty::deserialize(CSerializer& serializer) {
  CSerializer::CFieldReader reader(serializer);
  describeFields(*this, reader);
}

// std::tie compares the same 33 members in the same order as describeFields. Floats compare with
// ==, so a NaN field makes a property unequal even to itself.
bool CFontProperty::operator==(const CFontProperty& other) const {
  auto tie = [](const CFontProperty& p) {
    return std::tie(p.left, p.top, p.width, p.height, p.entireanchorx, p.entireanchory, p.anchorcenter,
                    p.entirealpha, p.entirexscale, p.entireyscale, p.entirerotate, p.layermode, p.visible,
                    p.alpha, p.xscale, p.yscale, p.rotate, p.face, p.rubyface, p.size, p.rubysize, p.spacetop,
                    p.spacemiddle, p.spacebottom, p.kerning, p.rubykerning, p.color, p.shadowcolor,
                    p.outlinecolor, p.align, p.style, p.vertical, p.hung);
  };
  return tie(*this) == tie(other);
}

}  // namespace velmora
