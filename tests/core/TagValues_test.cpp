// The one reading of integer, colour and flag values of tag parameters.
#include "core/TagValues.h"

#include <gtest/gtest.h>

#include <climits>

namespace velmora::tagvalue {
namespace {

// Only a sign and the leading digits count; anything else is 0, and values beyond int
// are held at its limits.
TEST(TagValues, IntegerReadsTheLeadingDecimalNumber) {
  const std::pair<const char*, int> cases[] = {
      {"12", 12},
      {"-5", -5},
      {"+7", 7},
      {"12px", 12},
      {"abc", 0},
      {"", 0},
      {" 5", 0},
      {"-", 0},
      {"0x10", 0},
      {"007", 7},
      {"1.9", 1},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(integer(text), expected) << text;
}

TEST(TagValues, WholeIntegerRefusesAnythingButANumberInsideInt) {
  const std::pair<const char*, int> good[] = {{"319", 319}, {"+5", 5}, {"-1", -1}, {"2147483647", INT_MAX}};
  for (const auto& [text, expected] : good) {
    int value = 0;
    EXPECT_TRUE(wholeInteger(text, value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  for (const char* text : {"", "-", "3a", " 3", "3 ", "2147483648", "1e3"}) {
    int value = 42;
    EXPECT_FALSE(wholeInteger(text, value)) << text;
    EXPECT_EQ(value, 42) << text;
  }
}

// Six digits, with or without "0x", are opaque; every other form states its alpha, so
// "0x" with eight digits (ten characters) is AARRGGBB.
TEST(TagValues, ColourAddsAlphaOnlyToSixDigits) {
  struct Case {
    const char* text;
    std::uint32_t argb;
    bool opaque;
  };
  const Case cases[] = {
      {"FF0000", 0xFFFF0000u, true},    {"80FF0000", 0x80FF0000u, false},   {"0x808080", 0xFF808080u, true},
      {"0X00ff00", 0xFF00FF00u, true},  {"0x80FF0000", 0x80FF0000u, false}, {"FFF", 0x00000FFFu, false},
      {"00000000", 0x00000000u, false},
  };
  for (const Case& c : cases) {
    TColour colour;
    ASSERT_FALSE(tagvalue::colour(c.text, colour)) << c.text;
    EXPECT_EQ(colour.argb, c.argb) << c.text;
    EXPECT_EQ(colour.opaque, c.opaque) << c.text;
  }
}

TEST(TagValues, UnreadableHexadecimalFailsAndKeepsTheValue) {
  for (const char* text : {"", "0x", "red", "#FF0000", "FF 00 00", "123456789", "0x123456789"}) {
    std::uint32_t value = 7;
    EXPECT_TRUE(hexadecimal(text, value)) << text;
    EXPECT_EQ(value, 7u) << text;
    TColour colour;
    EXPECT_TRUE(tagvalue::colour(text, colour)) << text;
  }
}

TEST(TagValues, FlagIsOnUnlessExactlyZero) {
  EXPECT_FALSE(flag("0"));
  for (const char* text : {"", "1", "00", "no", " 0"}) EXPECT_TRUE(flag(text)) << text;
}

}  // namespace
}  // namespace velmora::tagvalue
