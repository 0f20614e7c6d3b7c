// The expression language: operators, precedence, kinds, names and failures.
#include "script/CCompute.h"

#include <gtest/gtest.h>

#include "file/Charset.h"
#include "script/CVelmoraVariables.h"

namespace velmora {
namespace {

// One variable to preset before a case is computed. When isString is false, value is parsed with
// std::stoi and stored through setInt, so it must be decimal integer text.
struct Variable {
  const char* name;
  const char* value;
  bool isString;
};

// An expression, the variables set before it, and the exact text compute must return. A failed
// evaluation shows as an empty result, as "7/0" does here and in ResultKeepsItsKind.
struct ExpressionCase {
  const char* expression;
  std::vector<Variable> variables;
  const char* result;
};

// The fixture store uses UTF-8 and the single quote as its only quote character. Tests that need
// another charset or no quote build their own store.
class ComputeTest : public ::testing::Test {
 protected:
  // Quoted literals are strings only once addQuote has run. QuotesAreOnlyThoseAdded shows that
  // without it "'a'" is read as a variable name.
  ComputeTest() : m_variables(CharsetUtf8) { m_variables.addQuote('\''); }

  CVelmoraVariables m_variables;
};

TEST_F(ComputeTest, ExpressionTable) {
  // The expected results pin the language down. Arithmetic wraps at 32 bits ("2147483647+1" gives
  // -2147483648). An over-long literal such as 99999999999 yields -1. && and || give 0 or 1. A
  // string that reads as a number adds numerically ("'1'+2" is 3). Subtraction always converts to
  // numbers, so "x"-1 is -1.
  const ExpressionCase cases[] = {
      // Precedence and associativity.
      {"1+2*3", {}, "7"},
      {"(1+2)*3", {}, "9"},
      {"10-4-3", {}, "3"},
      {"100/10/5", {}, "2"},
      {"2*3%4", {}, "2"},
      {"1+2<4", {}, "1"},
      {"1<2==1", {}, "1"},
      {"1==1 && 2<1", {}, "0"},
      {"0||5", {}, "1"},
      {"0||0", {}, "0"},
      {"1||0&&0", {}, "1"},
      {"((((2))))", {}, "2"},
      {"(1+(2*(3+4)))*2", {}, "30"},
      // Division truncates toward zero and keeps the dividend's sign.
      {"-7%3", {}, "-1"},
      {"7%-3", {}, "1"},
      {"-7/2", {}, "-3"},
      {"7/0", {}, ""},
      {"7%0", {}, ""},
      {"-2147483648/-1", {}, "-2147483648"},
      {"2147483647+1", {}, "-2147483648"},
      // Signs belong to number literals only.
      {"3*-2", {}, "-6"},
      {"-5", {}, "-5"},
      {"+5", {}, "5"},
      {"3 - -2", {}, "5"},
      {"-x", {}, ""},
      {"-(1)", {}, ""},
      {"3-2", {}, "1"},
      // Number literals.
      {"0x1F", {}, "31"},
      {"0XfF+1", {}, "256"},
      {"007", {}, "7"},
      {"99999999999", {}, "-1"},
      // Strings, concatenation and numeric strings.
      {"'ab'+'cd'", {}, "abcd"},
      {"'1'+2", {}, "3"},
      {"'a'+2", {}, "a2"},
      {"'it\\'s'", {}, "it's"},
      {"'open", {}, "open"},
      {"'x'+(1+2)", {}, "x3"},
      {"a+1", {{"a", "x", true}}, "x1"},
      {"a+1", {{"a", "4", true}}, "5"},
      {"a-1", {{"a", "x", true}}, "-1"},
      // == compares strings when either side is a string.
      {"x==1", {{"x", "1", true}}, "1"},
      {"x==01", {{"x", "1", true}}, "1"},
      {"x==1", {{"x", "01", true}}, "0"},
      {"x==1", {{"x", "1", false}}, "1"},
      {"x==01", {{"x", "1", false}}, "1"},
      {"x!='1'", {{"x", "1", false}}, "0"},
      {"'abc'=='abc'", {}, "1"},
      {"'abc'!='abd'", {}, "1"},
      {"x>3", {{"x", "5", true}}, "1"},
      {"x>=5 && x<=5", {{"x", "5", false}}, "1"},
      // Names, splices and lookups.
      {"y", {}, "0"},
      {"a(1+1)", {{"a2", "two", true}}, "two"},
      {"x.(i)", {{"i", "3", false}, {"x.3", "seven", true}}, "seven"},
      {"a(b(1))", {{"b1", "2", false}, {"a2", "ok", true}}, "ok"},
      {"a( 1 + 1 )b", {{"a2b", "mid", true}}, "mid"},
      {"a(1/0)", {}, ""},
      {"a(", {}, ""},
      {"s.status.automode+1", {{"s.status.automode", "1", false}}, "2"},
      {"a!b", {{"a!b", "9", false}}, "9"},
      {"  x  \t\r\n", {{"x", "8", false}}, "8"},
      // Adjacency and missing operands fail.
      {"1 2", {}, ""},
      {"x y", {}, ""},
      {"'a''b'", {}, ""},
      {"1+", {}, ""},
      {"*2", {}, ""},
      {"1**2", {}, ""},
      {"()", {}, ""},
      {"", {}, ""},
      {"1 = 1", {}, ""},
      {"a'b", {}, ""},
      // A ")" at the top level ends the expression; a missing ")" ends at the text.
      {"1+2)junk", {}, "3"},
      {"(1+2", {}, "3"},
  };
  // Each case gets a fresh store, because reading an undefined name creates it. Without this, one
  // case's leftovers would change the next.
  for (const auto& c : cases) {
    CVelmoraVariables variables(CharsetUtf8);
    variables.addQuote('\'');
    for (const auto& variable : c.variables) {
      if (variable.isString)
        variables.setString(variable.name, variable.value);
      else
        variables.setInt(variable.name, std::stoi(variable.value));
    }
    // Many cases share a result, so the failing expression is printed with the mismatch.
    EXPECT_EQ(variables.compute(c.expression), c.result) << "expression: " << c.expression;
  }
}

// This overload returns false on success and keeps the kind of the result: "2+3" stays an integer,
// while "'x'+1" becomes the string "x1".
TEST_F(ComputeTest, ResultKeepsItsKind) {
  CVariant result;
  ASSERT_FALSE(m_variables.compute("2+3", result));
  EXPECT_FALSE(result.isString());
  EXPECT_EQ(result.getInt(), 5);
  ASSERT_FALSE(m_variables.compute("'x'+1", result));
  EXPECT_TRUE(result.isString());
  EXPECT_EQ(result.getString(), "x1");
  // A failed evaluation makes this overload return true.
  EXPECT_TRUE(m_variables.compute("7/0", result));
}

// Reading a name that does not exist creates it as the integer 0 and yields "0".
TEST_F(ComputeTest, UndefinedVariablesAreCreatedWithZero) {
  EXPECT_EQ(m_variables.compute("y"), "0");
  const CVariant* y = m_variables.find("y");
  ASSERT_NE(y, nullptr);
  EXPECT_FALSE(y->isString());
  EXPECT_EQ(y->getInt(), 0);

  // The parenthesised part is computed and spliced into the name, so "a(1)" reads and creates
  // "a1".
  EXPECT_EQ(m_variables.compute("a(1)"), "0");
  EXPECT_NE(m_variables.find("a1"), nullptr);
  // The right operand of && is still evaluated.
  EXPECT_EQ(m_variables.compute("0 && z"), "0");
  // The && operator does not short-circuit: z is created even though the left operand is already
  // 0.
  EXPECT_NE(m_variables.find("z"), nullptr);
}

// Mixing a variable into a string expression converts only the value used. a keeps "x", and n
// stays an integer after "n+'s'", so "n*2" still gives 8.
TEST_F(ComputeTest, ReadingDoesNotChangeTheVariable) {
  m_variables.setString("a", "x");
  EXPECT_EQ(m_variables.compute("a+'y'"), "xy");
  EXPECT_EQ(m_variables.getString("a"), "x");
  m_variables.setInt("n", 4);
  EXPECT_EQ(m_variables.compute("n+'s'"), "4s");
  EXPECT_EQ(m_variables.compute("n*2"), "8");
  EXPECT_FALSE(m_variables.find("n")->isString());
}

// A local frame's variable shadows the main map's one of the same name. After popFrame, the main
// integer p (1) is seen again, so "p+1" gives 2.
TEST_F(ComputeTest, LocalFrameShadowsTheMainMap) {
  m_variables.setInt("p", 1);
  m_variables.pushFrame();
  m_variables.topFrame()->setString("p", "local");
  EXPECT_EQ(m_variables.compute("p+'!'"), "local!");
  m_variables.popFrame();
  EXPECT_EQ(m_variables.compute("p+1"), "2");
}

TEST_F(ComputeTest, QuotesAreOnlyThoseAdded) {
  CCompute plain(CharsetUtf8);
  // Without a quote character a quote is part of a name.
  EXPECT_EQ(plain.compute("'a'"), "0");
  // A non-null result shows the variable was created under a name that includes the quote
  // characters.
  EXPECT_NE(plain.find("'a'"), nullptr);
}

// With a Shift_JIS store, a second byte of 0x5C inside a literal is not taken as an escape. A
// second byte of "|" inside a name is not taken as an operator.
TEST_F(ComputeTest, MultiByteCharactersAreTakenWhole) {
  CVelmoraVariables sjis(CharsetShiftJis);
  sjis.addQuote('\'');
  // "\x83\x5C" is one Shift_JIS character whose second byte is a backslash, and
  // "\x83\x7C" one whose second byte is "|".
  EXPECT_EQ(sjis.compute("'\x83\x5C'"), "\x83\x5C");
  sjis.setInt("\x83\x7C\x83\x7C", 4);
  EXPECT_EQ(sjis.compute("\x83\x7C\x83\x7C+1"), "5");
}

// 100000 unclosed parentheses must end as a failed evaluation rather than exhausting the stack,
// while 50 balanced levels still evaluate to 1.
TEST_F(ComputeTest, DeepNestingFailsInsteadOfOverflowing) {
  const std::string deep(100000, '(');
  EXPECT_EQ(m_variables.compute(deep + "1"), "");
  const std::string fine = std::string(50, '(') + "1" + std::string(50, ')');
  EXPECT_EQ(m_variables.compute(fine), "1");
}

}  // namespace
}  // namespace velmora
