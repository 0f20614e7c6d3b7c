// Conversions of script values between integers and text.
#include "script/CVariant.h"

#include <charconv>

namespace velmora {

namespace {
// Non-digits give 99, which is at least either base, so parseInt's digit >= base test stops there.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

bool hasHexPrefix(const char* data, std::size_t size) {
  return size >= 2 && data[0] == '0' && (data[1] == 'x' || data[1] == 'X');
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

int CVariant::parseInt(const char* data, std::size_t size) {
  const int base = hasHexPrefix(data, size) ? 16 : 10;
  std::size_t i = 0;
  while (i < size && isBlank(data[i])) ++i;
  bool negative = false;
  // The sign is consumed once; "-5" leaves magnitude 5, negated below.
  if (i < size && (data[i] == '-' || data[i] == '+')) negative = data[i++] == '-';
  if (base == 16 && hasHexPrefix(data + i, size - i)) i += 2;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (; i < size; ++i) {
    const int digit = digitValue(data[i]);
    if (digit >= base) break;
    // The magnitude is 64-bit and clamped after each step, so it never wraps before overflow is
    // flagged.
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (magnitude > 0xFFFFFFFFu) {
      overflow = true;
      magnitude = 0xFFFFFFFFu;
    }
  }
  // For example "4294967296" passes 0xFFFFFFFF and yields -1.
  if (overflow) return -1;
  auto value = static_cast<std::uint32_t>(magnitude);
  // Negation happens in unsigned 32-bit arithmetic: "-5" becomes 4294967291, which the cast turns
  // back into -5.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

// Stricter than parseInt: every byte after the prefix or '-' must be a digit of the base, so
// "12abc" and " 1" are not numeric.
bool CVariant::isNumericText(const char* data, std::size_t size) {
  if (size == 0) return false;
  std::size_t i = 0;
  int base = 10;
  if (hasHexPrefix(data, size)) {
    i = 2;
    base = 16;
  } else if (data[0] == '-') {
    i = 1;
  }
  for (; i < size; ++i)
    if (digitValue(data[i]) >= base) return false;
  return true;
}

// The decimal text is made once and cached until the next set; the 16-byte buffer holds the
// longest int, "-2147483648".
const std::string& CVariant::getString() const {
  if (!m_isString && !m_converted) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, m_int);
    m_string.assign(buffer, result.ptr);
    m_converted = true;
  }
  return m_string;
}

// Parsed once and cached in m_int; text that is not a number reads as its leading digits, or 0
// when there are none.
int CVariant::getInt() const {
  if (m_isString && !m_converted) {
    m_int = parseInt(m_string.data(), m_string.size());
    m_converted = true;
  }
  return m_int;
}

// Clearing m_converted drops any cached integer form.
void CVariant::setString(std::string value) {
  m_string = std::move(value);
  m_isString = true;
  m_converted = false;
}

void CVariant::setString(const char* data, std::size_t size) {
  m_string.assign(data, size);
  m_isString = true;
  m_converted = false;
}

void CVariant::setInt(int value) {
  m_int = value;
  m_isString = false;
  m_converted = false;
}

// An integer is first rendered as text, so appending "a" to 12 gives "12a".
void CVariant::appendString(const std::string& text) {
  if (!m_isString) getString();
  m_string += text;
  m_isString = true;
  m_converted = false;
}

bool CVariant::isNumeric() const {
  return !m_isString || isNumericText(m_string.data(), m_string.size());
}

}  // namespace velmora
