// The readers of tag parameter values; see TagValues.h for the rules.
#include "core/TagValues.h"

#include <climits>

namespace velmora::tagvalue {

namespace {

// Parses an optional sign and decimal digits from text[0]; stores the count of bytes read.
long long leadingDecimal(const std::string& text, std::size_t& used) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t firstDigit = i;
  long long magnitude = 0;
  // With the cap, the last step can reach about ten times INT_MAX, which is still far inside long
  // long; heldInsideInt clamps it afterwards.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Past the int range nothing changes the held result, so the sum stops growing.
    if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (text[i] - '0');
  }
  // A sign with no digits after it reads as nothing, so used is 0. Otherwise used counts the sign
  // too: "-12ab" gives 3 and returns -12.
  used = i == firstDigit ? 0 : i;
  return negative ? -magnitude : magnitude;
}

int heldInsideInt(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool hasHexPrefix(const std::string& text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

int integer(const std::string& text) {
  std::size_t used = 0;
  return heldInsideInt(leadingDecimal(text, used));
}

bool wholeInteger(const std::string& text, int& value) {
  std::size_t used = 0;
  const long long parsed = leadingDecimal(text, used);
  // Rejects text with no digits, text with any trailing byte ("12a" reads 2 of 3), and any value
  // the clamp would change. "-2147483648" fits under the cap and is accepted.
  if (used == 0 || used != text.size() || parsed != heldInsideInt(parsed)) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool hexadecimal(const std::string& text, std::uint32_t& value) {
  const std::size_t first = hasHexPrefix(text) ? 2 : 0;
  const std::size_t digits = text.size() - first;
  // The prefix test needs two bytes, so this subtraction cannot wrap. A bare "0x" has no digits
  // and fails.
  if (digits == 0 || digits > 8) return true;
  std::uint32_t parsed = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return true;
    // Eight digits fill exactly 32 bits, so the shifts lose nothing.
    parsed = parsed << 4 | static_cast<std::uint32_t>(digit);
  }
  value = parsed;
  return false;
}

bool colour(const std::string& text, TColour& colour) {
  std::uint32_t value = 0;
  if (hexadecimal(text, value)) return true;
  // Only exactly six digits get alpha 0xFF. "FF8800" becomes 0xFFFF8800, while "123" stays
  // 0x00000123 and is not opaque.
  colour.opaque = text.size() - (hasHexPrefix(text) ? 2 : 0) == 6;
  colour.argb = colour.opaque ? 0xFF000000u | value : value;
  return false;
}

}  // namespace velmora::tagvalue
