// INI parsing: sections, escapes in names, values kept verbatim, typed getters.
#include "file/CIni.h"

#include <gtest/gtest.h>

#include "file/Charset.h"

namespace velmora {
namespace {

TEST(CIniTest, ReadsSectionsKeysAndValuesAsWritten) {
  CIni ini(CharsetUtf8);
  ini.parse("top=1\n[WINDOWS]\n  WIDTH = 1280 \r\nPATH=a\\b c\nk\\=ey=v\n; comment\n[WINDOWS]\nHEIGHT=720");
  EXPECT_EQ(ini.get("", "top"), "1");
  // A second section of the same name replaces the first.
  EXPECT_EQ(ini.get("WINDOWS", "WIDTH"), "");
  EXPECT_EQ(ini.get("WINDOWS", "HEIGHT"), "720");
  CIni first(CharsetUtf8);
  first.parse("[W]\n  WIDTH = 1280 \r\nPATH=a\\b c\nk\\=ey=v\n");
  EXPECT_EQ(first.get("W", "WIDTH"), "1280");
  EXPECT_EQ(first.get("W", "PATH"), "a\\b c");
  EXPECT_EQ(first.get("W", "k=ey"), "v");
}

TEST(CIniTest, TypedGettersKeepDefaultsForEmptyOrAbsentValues) {
  CIni ini(CharsetUtf8);
  ini.parse("[WINDOWS]\nWIDTH=\nSIDECUT=abc\nSC2=2\nNEG=-12x\n");
  EXPECT_EQ(ini.getInt("WINDOWS", "WIDTH", 800), 800);
  EXPECT_FALSE(ini.getBool("WINDOWS", "SIDECUT", true));
  EXPECT_TRUE(ini.getBool("WINDOWS", "SC2", false));
  EXPECT_EQ(ini.getInt("WINDOWS", "NEG", 0), -12);
  EXPECT_EQ(ini.getInt("WINDOWS", "MISSING", 7), 7);
  EXPECT_EQ(ini.get("NOPE", "x", "d"), "d");
}

TEST(CIniTest, ShiftJisTrailBytesAreNotSyntax) {
  // 0x95 0x5C is a Shift_JIS character whose trail byte is a backslash.
  const std::string key = "\x95\x5C";
  CIni ini(CharsetShiftJis);
  ini.parse("[S]\n" + key + "=\x95\x5C\n");
  EXPECT_EQ(ini.get("S", key), "\x95\x5C");
}

TEST(CIniTest, SyntaxEdgeCases) {
  struct Case {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"a=1", "", "a", "1"},                      // before any section, no final newline
      {"[S]\nk", "S", "k", ""},                   // a pending key at the end has an empty value
      {"[S]\nx\ny=2\n", "S", "x\ny", "2"},        // a line without "=" runs into the next key
      {"[S]\nk=a;b ; c\n", "S", "k", "a;b ; c"},  // ";" only starts comments between entries
      {"[S]\nk=v=w\n", "S", "k", "v=w"},
      {"[S]\nk=1\nk=2\n", "S", "k", "2"},            // a later duplicate wins
      {"[S\\]]\nk=1\n", "S]", "k", "1"},             // escaped "]" in a section name
      {"[S]\n\\ k\\\\ = v\\\n", "S", "k\\", "v\\"},  // escapes in keys, none in values; trimmed key
      {"[S]\r\n\tk\r=\t v \r\n", "S", "k", "v"},     // CR dropped, blanks trimmed
      {"; [S]\n[T]\nk=1\n", "T", "k", "1"},
      {"[]\nk=1\n", "", "k", "1"},
      {"[S]\nk=1\\", "S", "k", "1\\"},  // trailing backslash in a value
      {"[S]\nk\\", "S", "k\\", ""},     // trailing backslash in a key is literal
      {"[S", "S", "k", ""},
  };
  for (const Case& c : cases) {
    CIni ini(CharsetUtf8);
    ini.parse(c.text);
    EXPECT_EQ(ini.get(c.section, c.key), c.expected) << c.text;
  }
}

TEST(CIniTest, MultiByteCharactersAreCopiedOrSkippedWhole) {
  // Shift_JIS characters whose trail bytes are "]", "[" and "\\" never act as syntax,
  // in comments, section names, keys and values alike.
  CIni ini(CharsetShiftJis);
  ini.parse(
      ";\x81\x5D"
      "comment\n[\x81\x5D]\n\x81\x5C=\x81\x5B\n \x81\x5B\x81\x40 = x \x81\x40\n");
  EXPECT_EQ(ini.get("\x81\x5D", "\x81\x5C"), "\x81\x5B");
  EXPECT_EQ(ini.get("\x81\x5D", "\x81\x5B\x81\x40"), "x \x81\x40");
  // A lead byte at the very end never reads past the text.
  CIni truncated(CharsetShiftJis);
  truncated.parse(std::string("[S]\nk=\x81", 7));
  EXPECT_EQ(truncated.get("S", "k"), "\x81");
  EXPECT_EQ(CIni::trim(" \t\x81\x40 \r\n"), "\x81\x40");
}

}  // namespace
}  // namespace velmora
