// Values, the plain map's erase rules and the engine store's frames and scopes.
#include "script/CVelmoraVariables.h"

#include <gtest/gtest.h>

#include <climits>

#include "file/Charset.h"

namespace velmora {
namespace {

// Parsing reads a sign and a decimal or 0x/0X hex number, and the value is what it reads. numeric
// is false when there is nothing to read or anything is left over, so "12ab" gives 12 and "  42"
// gives 42, both not numeric. "-" and "0x" are numeric with value 0. Values that fit in 32
// unsigned bits wrap: "2147483648" gives INT_MIN and "4294967295" gives -1. Larger magnitudes also
// give -1.
TEST(CVariantTest, StringToIntegerTable) {
  struct Case {
    const char* text;
    int value;
    bool numeric;
  };
  const Case cases[] = {
      {"", 0, false},
      {"12", 12, true},
      {"-5", -5, true},
      {"-", 0, true},
      {"0x", 0, true},
      {"0x1f", 31, true},
      {"0XFF", 255, true},
      {"0xg", 0, false},
      {"  42", 42, false},
      {"+7", 7, false},
      {"12ab", 12, false},
      {"abc", 0, false},
      {"4294967295", -1, true},
      {"4294967296", -1, true},
      {"2147483648", INT_MIN, true},
      {"-4294967296", -1, true},
      {"0xFFFFFFFF", -1, true},
      {"0x100000000", -1, true},
      {"1.5", 1, false},
      {"--1", 0, false},
  };
  for (const auto& c : cases) {
    const CVariant value{std::string(c.text)};
    EXPECT_EQ(value.getInt(), c.value) << c.text;
    EXPECT_EQ(value.isNumeric(), c.numeric) << c.text;
    // A value built from a string stays a string whatever its text parses to.
    EXPECT_TRUE(value.isString());
  }
}

TEST(CVariantTest, IntegerFormsAndConversionCache) {
  // A value built from an integer is numeric but not a string; its text form is produced on
  // request.
  CVariant value(-12);
  EXPECT_FALSE(value.isString());
  EXPECT_TRUE(value.isNumeric());
  EXPECT_EQ(value.getString(), "-12");
  value.setInt(INT_MIN);
  EXPECT_EQ(value.getString(), "-2147483648");  // the cached text follows the new value
  value.setString("0x10");
  EXPECT_EQ(value.getInt(), 16);
  EXPECT_TRUE(value.equalsInt(16));
  value.setString("x");
  EXPECT_FALSE(value.equalsInt(0));  // not numeric, even though its integer form is 0
  EXPECT_EQ(value.getInt(), 0);
}

TEST(CVariablesTest, EraseRules) {
  CVariables variables;
  // Each fill first empties the map, then sets six names.
  const auto fill = [&variables] {
    variables.erase("");
    for (const char* name : {"arr", "arr.size", "arr.0", "arr.x.y", "arrow", "other"})
      variables.setInt(name, 1);
  };
  fill();
  variables.erase("arr");  // the exact name exists: only it goes
  EXPECT_EQ(variables.find("arr"), nullptr);
  EXPECT_NE(variables.find("arr.size"), nullptr);
  EXPECT_NE(variables.find("arr.0"), nullptr);

  variables.erase("arr");  // now only the dotted names exist: all of them go
  EXPECT_EQ(variables.find("arr.size"), nullptr);
  EXPECT_EQ(variables.find("arr.0"), nullptr);
  EXPECT_EQ(variables.find("arr.x.y"), nullptr);
  // "arrow" only starts with the same letters; only names under "arr." go.
  EXPECT_NE(variables.find("arrow"), nullptr);
  EXPECT_NE(variables.find("other"), nullptr);

  // An empty name erases every entry.
  variables.erase("");
  EXPECT_TRUE(variables.entries().empty());
  // Missing names read as 0 and as the empty string.
  EXPECT_EQ(variables.getInt("missing"), 0);
  EXPECT_EQ(variables.getString("missing"), "");
}

TEST(CVelmoraVariablesTest, ScopesOnErase) {
  CVelmoraVariables variables(CharsetUtf8);
  for (const char* name : {"g.a", "s.a", "t.a", "a", "s.b.c"}) variables.setInt(name, 1);
  // Game-state erase keeps the "g." and "s." names and drops "t." and unprefixed ones.
  variables.eraseGameState();
  EXPECT_NE(variables.find("g.a"), nullptr);
  EXPECT_NE(variables.find("s.a"), nullptr);
  EXPECT_EQ(variables.find("t.a"), nullptr);
  EXPECT_EQ(variables.find("a"), nullptr);

  variables.setInt("t.a", 1);
  variables.erase("");  // everything but the system variables
  EXPECT_EQ(variables.find("g.a"), nullptr);
  EXPECT_EQ(variables.find("t.a"), nullptr);
  EXPECT_NE(variables.find("s.a"), nullptr);
  EXPECT_NE(variables.find("s.b.c"), nullptr);
}

TEST(CVelmoraVariablesTest, GlobalDirtyFlag) {
  CVelmoraVariables variables(CharsetUtf8);
  variables.setInt("a", 1);
  variables.setString("s.x", "1");
  // Neither plain nor "s." names mark the global store as changed.
  EXPECT_FALSE(variables.isGlobalDirty());
  variables.setInt("g.x", 5);
  // Any "g." write that changes a value sets the flag.
  EXPECT_TRUE(variables.isGlobalDirty());

  variables.setGlobalDirty(false);
  variables.setInt("g.x", 5);  // unchanged: not written again
  variables.setString("g.x", "5");
  EXPECT_FALSE(variables.isGlobalDirty());
  // The unchanged string write also left the integer form in place.
  EXPECT_FALSE(variables.find("g.x")->isString());
  variables.setString("g.x", "6");
  EXPECT_TRUE(variables.isGlobalDirty());

  variables.setGlobalDirty(false);
  variables.setString("g.list.0", "a");
  variables.setGlobalDirty(false);
  // The flag was cleared just before this call, so the erase of the "g." name alone sets it.
  variables.erase("g.list");  // removing globals must reach the global file too
  EXPECT_TRUE(variables.isGlobalDirty());
}

TEST(CVelmoraVariablesTest, FramesAreReadFromTheTopOnlyAndNeverWritten) {
  CVelmoraVariables variables(CharsetUtf8);
  variables.setString("v", "main");
  // With no frame pushed, topFrame() is null and popFrame() returns true.
  EXPECT_EQ(variables.topFrame(), nullptr);
  EXPECT_TRUE(variables.popFrame());

  variables.pushFrame();
  variables.topFrame()->setString("v", "outer");
  variables.topFrame()->setString("only_outer", "1");
  variables.pushFrame();
  variables.topFrame()->setString("v", "inner");
  EXPECT_EQ(variables.getString("v"), "inner");
  EXPECT_EQ(variables.getString("only_outer"), "");  // only the top frame is searched

  variables.setString("v", "written");  // writes go to the main map
  EXPECT_EQ(variables.getString("v"), "inner");
  EXPECT_EQ(variables.frameCount(), 2u);
  // popFrame() returns false when it removes a frame, which reveals the one below.
  EXPECT_FALSE(variables.popFrame());
  EXPECT_EQ(variables.getString("v"), "outer");
  EXPECT_FALSE(variables.popFrame());
  // With every frame gone, reads reach the main map and its written value.
  EXPECT_EQ(variables.getString("v"), "written");
}

}  // namespace
}  // namespace velmora
