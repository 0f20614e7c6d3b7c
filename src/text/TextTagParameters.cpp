// Parameter conversions of the text tags.
#include "text/TextTagParameters.h"

#include <cstdlib>
#include <limits>

#include "core/TagValues.h"
#include "display/DisplayProperties.h"
#include "display/Easing.h"

namespace velmora {

namespace {

const std::string* find(const CScriptParameters& parameters, const char* name) {
  const auto it = parameters.find(name);
  // The pointer points into parameters and stays usable only while that map is not changed.
  return it == parameters.end() ? nullptr : &it->second;
}

int integerOf(const std::string& text) {
  return tagvalue::integer(text);
}

void readNumber(const CScriptParameters& parameters, const char* name, float& field, float divisor = 1) {
  // The divisor turns a script scale into a fraction. For example, "alpha" 128 with 255 gives
  // about 0.502, and "xscale" 150 with 100 gives 1.5.
  if (const std::string* text = find(parameters, name)) field = parseLeadingNumber(*text) / divisor;
}

// "size" and "rubysize" keep the low 8 bits of the integer, as a byte field does.
void readByte(const CScriptParameters& parameters, const char* name, std::uint8_t& field) {
  // For example, 300 gives 300 & 0xFF = 44, and -1 gives 255.
  if (const std::string* text = find(parameters, name))
    field = static_cast<std::uint8_t>(static_cast<unsigned int>(integerOf(*text)) & 0xFFu);
}

void readHex(const CScriptParameters& parameters, const char* name, std::uint32_t& field) {
  // A value that is no hexadecimal number leaves the field as it was.
  if (const std::string* text = find(parameters, name)) tagvalue::hexadecimal(*text, field);
}

void readFlag(const CScriptParameters& parameters, const char* name, bool& field) {
  if (const std::string* text = find(parameters, name)) field = tagvalue::flag(*text);
}

// The match is exact and case-sensitive; a word not in the table leaves the field as it was.
template <std::size_t Count>
void readWord(const CScriptParameters& parameters, const char* name,
              const std::pair<const char*, int> (&words)[Count], std::int32_t& field) {
  const std::string* text = find(parameters, name);
  if (!text) return;
  for (const auto& word : words)
    if (*text == word.first) field = word.second;
}

// Known words in a comma-separated list are ORed together, and unknown words are skipped. For
// example, "bold,shadow" gives 8 | 2 = 10, and "outline_shadow" gives 6, the same as
// "shadow,outline".
std::uint32_t styleBits(const std::string& text) {
  static const std::pair<const char*, std::uint32_t> kWords[] = {
      {"single", 1},  {"shadow", 2},     {"outline", 4},    {"bold", 8},
      {"italic", 16}, {"underline", 32}, {"strikeout", 64}, {"outline_shadow", 6}};
  std::uint32_t bits = 0;
  std::size_t start = 0;
  // The condition includes start == size, so an empty last word after a trailing comma is still
  // checked. The loop ends once start passes the end at size + 1; an empty text gives 0.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string word = text.substr(start, comma - start);
    for (const auto& known : kWords)
      if (word == known.first) bits |= known.second;
    start = comma + 1;
  }
  return bits;
}

}  // namespace

void applyFontParameters(CFontProperty& p, const CScriptParameters& parameters) {
  readNumber(parameters, "left", p.left);
  readNumber(parameters, "top", p.top);
  readNumber(parameters, "width", p.width);
  readNumber(parameters, "height", p.height);
  readNumber(parameters, "entireanchorx", p.entireanchorx);
  readNumber(parameters, "entireanchory", p.entireanchory);
  readNumber(parameters, "entirerotate", p.entirerotate);
  readNumber(parameters, "rotate", p.rotate);
  readNumber(parameters, "spacetop", p.spacetop);
  readNumber(parameters, "spacemiddle", p.spacemiddle);
  readNumber(parameters, "spacebottom", p.spacebottom);
  readNumber(parameters, "kerning", p.kerning);
  readNumber(parameters, "rubykerning", p.rubykerning);
  readNumber(parameters, "entirealpha", p.entirealpha, 255);
  readNumber(parameters, "alpha", p.alpha, 255);
  readNumber(parameters, "entirexscale", p.entirexscale, 100);
  readNumber(parameters, "entireyscale", p.entireyscale, 100);
  readNumber(parameters, "xscale", p.xscale, 100);
  readNumber(parameters, "yscale", p.yscale, 100);
  readByte(parameters, "size", p.size);
  readByte(parameters, "rubysize", p.rubysize);
  readHex(parameters, "color", p.color);
  readHex(parameters, "shadowcolor", p.shadowcolor);
  readHex(parameters, "outlinecolor", p.outlinecolor);
  if (const std::string* face = find(parameters, "face")) p.face = *face;
  if (const std::string* face = find(parameters, "rubyface")) p.rubyface = *face;
  readFlag(parameters, "anchorcenter", p.anchorcenter);
  readFlag(parameters, "visible", p.visible);
  readFlag(parameters, "vertical", p.vertical);
  readFlag(parameters, "hung", p.hung);
  // Only these four words change the layer mode, and each one sets the number shown next to it.
  static const std::pair<const char*, int> kModes[] = {
      {"normal", 0}, {"add", 1}, {"screen", 4}, {"multiply", 2}};
  readWord(parameters, "layermode", kModes, p.layermode);
  static const std::pair<const char*, int> kAligns[] = {
      {"left", 0}, {"center", 1}, {"right", 2}, {"equalize", 3}};
  readWord(parameters, "align", kAligns, p.align);
  // The style replaces the whole bit set; it is not ORed into the earlier style.
  if (const std::string* style = find(parameters, "style")) p.style = styleBits(*style);
}

int textTweenEasing(const std::string& name) {
  constexpr int kUnknown = 31;
  if (name == "none") return 0;
  int type = kUnknown;
  // A name that easingFromName reports true for is taken as unknown. An empty name and "linear"
  // also give 31, and only a name it accepts returns the type it set.
  if (name.empty() || name == "linear" || easingFromName(name, type)) return kUnknown;
  return type;
}

CTextLayer::CTweenInfo readTextTween(const CScriptParameters& parameters) {
  using Info = CTextLayer::CTweenInfo;
  static const char* const kParams[] = {"left", "top", "alpha", "xscale", "yscale", "rotate"};
  Info info;
  const std::string* param = find(parameters, "param");
  const std::string name = param ? *param : "";
  // compare also works for names shorter than six characters. For example, "entirealpha" gives
  // property "alpha", and "entire" on its own gives an empty, unknown property.
  const bool entire = name.compare(0, 6, "entire") == 0;
  const std::string property = entire ? name.substr(6) : name;
  // info.param becomes the property's index in kParams: left 0 up to rotate 5. An unmatched name
  // keeps the default.
  for (int i = 0; i < 6; ++i)
    if (property == kParams[i]) info.param = i;
  // The entire flag is set only when the rest of the name is a known property.
  info.entire = entire && info.param != Info::UNKNOWN;
  const std::string* ease = find(parameters, "ease");
  info.ease = textTweenEasing(ease ? *ease : "");
  const std::string* diff = find(parameters, "diff");
  info.diff = diff ? parseLeadingNumber(*diff) : 0;
  // diff is scaled the same way as the font fields. For example, an alpha diff of 128 becomes
  // about 0.502, and an xscale diff of 50 becomes 0.5.
  if (info.param == Info::ALPHA) info.diff /= 255;
  if (info.param == Info::XSCALE || info.param == Info::YSCALE) info.diff /= 100;
  const std::string* delay = find(parameters, "delay");
  info.delay = delay ? integerOf(*delay) : 0;
  const std::string* time = find(parameters, "time");
  // "time" takes precedence over "msec" when both are given.
  if (!time) time = find(parameters, "msec");
  info.time = time ? integerOf(*time) : 0;
  const std::string* random = find(parameters, "randomdelay");
  // Any value other than "0" turns on the random delay, an empty value included.
  info.randomdelay = random && *random != "0";
  const std::string* type = find(parameters, "type");
  const std::string kind = type ? *type : "";
  // The four in-type kinds give direction 0; any other kind, or none at all, gives 1.
  info.direction =
      kind == "in" || kind == "show" || kind == "backlog_down_in" || kind == "backlog_up_in" ? 0 : 1;
  return info;
}

// Invalid bytes are dropped before the characters are paired, so they do not shift the pairs. For
// example, 「」『』 gives two pairs.
std::vector<std::pair<std::string, std::string>> indentPairs(int charsetMode, const std::string& text) {
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < text.size();) {
    const TTextCharacter character = textCharacterAt(charsetMode, text, at);
    if (character.valid) characters.push_back(text.substr(at, character.length));
    at += character.length;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < characters.size(); i += 2)
    pairs.emplace_back(characters[i], characters[i + 1]);
  return pairs;
}

}  // namespace velmora
