// CVariant: one script value, an integer or a byte string, converting to the other
// form on demand. The converted form is computed once and kept until the next set, so
// reading a variable many times costs one conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

class CVariant {
 public:
  CVariant() = default;
  explicit CVariant(int value) : m_int(value) {}
  explicit CVariant(std::string value) : m_isString(true), m_string(std::move(value)) {}

  // The text itself, or the decimal form of the integer.
  const std::string& getString() const;
  // The integer itself, or the parsed form of the text (see parseInt).
  int getInt() const;
  void setString(std::string value);
  void setString(const char* data, std::size_t size);
  void setInt(int value);
  // Appends to the string form and makes the value a string.
  void appendString(const std::string& text);

  bool isString() const { return m_isString; }
  // True for integers; for strings: hexadecimal after "0x", or decimal after an optional "-".
  bool isNumeric() const;
  bool equalsInt(int value) const { return isNumeric() && getInt() == value; }

  // Parses text as an unsigned number: base 16 after a leading "0x"/"0X", else base 10.
  // Leading blanks and a sign are accepted, parsing stops at the first non-digit, no
  // digits give 0 and a magnitude beyond 32 bits gives -1.
  static int parseInt(const char* data, std::size_t size);
  static int parseInt(const std::string& text) { return parseInt(text.data(), text.size()); }
  static bool isNumericText(const char* data, std::size_t size);

 private:
  bool m_isString = false;
  mutable bool m_converted = false;
  mutable int m_int = 0;
  mutable std::string m_string;
};

}  // namespace velmora
