// The one reading of integer, colour and flag values of tag parameters, shared by every
// tag family and by the lower units that take plain parameter maps. Integers are decimal:
// an optional sign and the leading digits, 0 when there are none, held inside int.
// Colours are hexadecimal with an optional "0x"/"0X": six digits, or "0x" and six
// digits, are opaque (alpha 0xFF added); every other form states its alpha (AARRGGBB).
// A flag is on unless its text is exactly "0". Integers never fail (a tag that needs a
// number gets 0); a strict integer or a colour that cannot be read is a failure the
// caller reports in its own words.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::tagvalue {

// Decimal with optional sign; only the leading digits count; 0 when there are none.
// Values beyond int are held at its limits.
int integer(const std::string& text);

// For values that name something (key codes, buttons): true when the whole text is a
// decimal integer inside int, which is then stored in value.
bool wholeInteger(const std::string& text, int& value);

// Up to eight hexadecimal digits after an optional "0x"/"0X". True on failure (empty,
// another character, too many digits); value is left unchanged then.
bool hexadecimal(const std::string& text, std::uint32_t& value);

struct TColour {
  std::uint32_t argb = 0;
  // Six digits (with or without "0x"): the alpha was added, not stated.
  bool opaque = false;
};

// A hexadecimal colour as the tags write it; true on failure.
bool colour(const std::string& text, TColour& colour);

// On unless exactly "0"; the caller decides what an absent parameter means.
inline bool flag(const std::string& text) {
  return text != "0";
}

}  // namespace velmora::tagvalue
