// CFontProperty: the style of new text in a message layer (text area, whole-text and
// per-character transforms, faces, sizes, spacing, colours, alignment, style bits,
// vertical writing, hanging punctuation). Blocks and characters copy what they need when
// they are made, so a change affects only text printed afterwards, except the geometry
// of the text area, which the layer's next arrange applies to all of it.
#pragma once

#include <cstdint>
#include <string>

#include "save/ISerializable.h"

namespace velmora {

class CFontProperty : public ISerializable {
 public:
  enum Align : std::int32_t { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2, ALIGN_EQUALIZE = 3 };
  enum Style : std::uint32_t {
    STYLE_SINGLE = 1,
    STYLE_SHADOW = 2,
    STYLE_OUTLINE = 4,
    STYLE_BOLD = 8,
    STYLE_ITALIC = 16,
    STYLE_UNDERLINE = 32,
    STYLE_STRIKEOUT = 64,
  };

  // The defaults, with the default faces in the charset mode's encoding.
  explicit CFontProperty(int charsetMode = 2);

  float left = 0, top = 0;
  float width = 640, height = 480;
  float entireanchorx = 0, entireanchory = 0;
  bool anchorcenter = true;
  float entirealpha = 1;
  float entirexscale = 1, entireyscale = 1;
  float entirerotate = 0;
  std::int32_t layermode = 0;
  bool visible = true;
  float alpha = 1;
  float xscale = 1, yscale = 1;
  float rotate = 0;
  std::string face;
  std::string rubyface;
  std::uint8_t size = 24;
  std::uint8_t rubysize = 8;
  float spacetop = 0, spacemiddle = 0, spacebottom = 0;
  float kerning = 0, rubykerning = 0;
  std::uint32_t color = 0xFFFFFF;
  std::uint32_t shadowcolor = 0;
  std::uint32_t outlinecolor = 0;
  std::int32_t align = ALIGN_LEFT;
  std::uint32_t style = 0;
  bool vertical = false;
  bool hung = true;

  bool has(Style bit) const { return (style & bit) != 0; }
  // Extra height of a row with shadow (2) and outline (4).
  float effectGrowth() const {
    return (has(STYLE_SHADOW) ? 2.0f : 0.0f) + (has(STYLE_OUTLINE) ? 4.0f : 0.0f);
  }
  // Height of a line of this style: the ruby row is reserved even when it holds nothing.
  float rowHeight() const { return rubysize + spacetop + spacemiddle + size + spacebottom + effectGrowth(); }

  // The "font" tag that sets every field to this value, as the variable queries that
  // return message text as tags give it.
  std::string toTagText() const;

  void serialize(CSerializer& serializer) const override;
  void deserialize(CSerializer& serializer) override;

  bool operator==(const CFontProperty& other) const;
  bool operator!=(const CFontProperty& other) const { return !(*this == other); }

 private:
  template <class Self, class Fields>
  static void describeFields(Self& self, Fields& fields);
};

// The shortest decimal text that reads back as the same float.
std::string shortestFloatText(float value);

}  // namespace velmora
