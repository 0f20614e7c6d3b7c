// INI parsing: sections, escapes in names, values kept verbatim, typed getters.
#include "shell/CIni.h"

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

}  // namespace
}  // namespace velmora
