// Conversion of tag parameters (script units) into display properties (engine units).
#include "display/DisplayProperties.h"

#include <cstdlib>
#include <vector>

#include "core/TagValues.h"

namespace velmora {

// Skips leading spaces and tabs and one sign, then needs a digit, or a dot followed by a digit,
// before strtod reads on: "  -12px" gives -12 and ".5" gives 0.5, while "abc", "-" and "." give 0.
float parseLeadingNumber(const std::string& text) {
  // strtod reads the longest valid prefix; hexadecimal and inf/nan forms are not numbers here.
  const char* begin = text.c_str();
  const char* p = begin;
  while (*p == ' ' || *p == '\t') ++p;
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  if (!((*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9'))) return 0;
  // strtod would read "0x10" as sixteen, so a hexadecimal prefix gives 0 instead.
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) return 0;
  return static_cast<float>(std::strtod(p, nullptr));
}

namespace {

// A pointer into parameters, or null when name is absent; each property is applied only when this
// is non-null.
const std::string* find(const TagParameters& parameters, const char* name) {
  auto it = parameters.find(name);
  return it == parameters.end() ? nullptr : &it->second;
}

bool parseFlag(const std::string& text) {
  return tagvalue::flag(text);
}

// Splits at every comma and reads each piece with parseLeadingNumber. "0,0,640,480" gives four
// values, while "1,2,3" or "1,2,3,4,5" return false and leave clip unchanged. For the last piece
// comma is npos, so substr takes the rest of the text.
bool parseClip(const std::string& text, TRect<float>& clip) {
  std::vector<float> values;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    values.push_back(parseLeadingNumber(text.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != 4) return false;
  clip = TRect<float>(values[0], values[1], values[2], values[3]);
  return true;
}

// Any other name gives -1, so an unknown mode leaves the object's mode as it was.
int parseLayerMode(const std::string& text) {
  if (text == "normal") return LAYER_MODE_NORMAL;
  if (text == "add") return LAYER_MODE_ADD;
  if (text == "screen") return LAYER_MODE_SCREEN;
  if (text == "multiply") return LAYER_MODE_MULTIPLY;
  return -1;
}

// RRGGBB: a stated alpha is dropped; true when the text is no hexadecimal colour.
bool parseColorMultiply(const std::string& text, std::uint32_t& rgb) {
  tagvalue::TColour colour;
  if (tagvalue::colour(text, colour)) return true;
  rgb = colour.argb & 0xFFFFFFu;
  return false;
}

}  // namespace

void applyDisplayProperties(IDisplayObject& object, const TagParameters& parameters) {
  if (auto v = find(parameters, "left")) object.setX(parseLeadingNumber(*v));
  if (auto v = find(parameters, "top")) object.setY(parseLeadingNumber(*v));
  // Script alpha runs 0-255, so "128" becomes about 0.502.
  if (auto v = find(parameters, "alpha")) object.setAlpha(parseLeadingNumber(*v) / 255.0f);
  if (auto v = find(parameters, "anchorx")) object.setAnchorX(parseLeadingNumber(*v));
  if (auto v = find(parameters, "anchory")) object.setAnchorY(parseLeadingNumber(*v));
  if (auto v = find(parameters, "rotate")) object.setRotate(parseLeadingNumber(*v));
  // Script scales are percentages, so "150" becomes a factor of 1.5.
  if (auto v = find(parameters, "xscale")) object.setXScale(parseLeadingNumber(*v) / 100.0f);
  if (auto v = find(parameters, "yscale")) object.setYScale(parseLeadingNumber(*v) / 100.0f);
  if (auto v = find(parameters, "reversex")) object.setReverseX(parseFlag(*v));
  if (auto v = find(parameters, "reversey")) object.setReverseY(parseFlag(*v));
  TRect<float> clip;
  if (auto v = find(parameters, "clip"); v && parseClip(*v, clip)) object.setClip(clip);
  if (auto v = find(parameters, "layermode"); v && parseLayerMode(*v) >= 0)
    object.setLayerMode(parseLayerMode(*v));
  if (auto v = find(parameters, "negative")) object.setNegative(parseFlag(*v));
  if (auto v = find(parameters, "grayscale")) object.setGrayscale(parseFlag(*v));
  std::uint32_t rgb = 0;
  // The colour is applied only when parsing succeeded.
  if (auto v = find(parameters, "colormultiply"); v && !parseColorMultiply(*v, rgb))
    object.setColorMultiply(rgb);
  if (auto v = find(parameters, "visible")) object.setVisible(parseFlag(*v));
}

}  // namespace velmora
