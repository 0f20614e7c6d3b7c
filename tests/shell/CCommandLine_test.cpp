// Command-line parsing: the single-text form and the argument-word form.
#include "shell/CCommandLine.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Map = CCommandLine::ArgumentMap;

TEST(CCommandLineTest, TextForm) {
  struct Case {
    const char* text;
    Map expected;
  };
  const Case cases[] = {
      {"/s /p 42", {{"s", ""}, {"p", "42"}}},
      {"\"my file\" -x", {{"0", "my file"}, {"x", ""}}},
      {"a b", {{"0", "a"}, {"1", "b"}}},
      {"  /p   1234  ", {{"p", "1234"}}},
      {"/p 'a b' c", {{"p", "a b"}, {"0", "c"}}},
      {"/S /s", {{"S", ""}, {"s", ""}}},                        // keys are case-sensitive
      {"-k 1 -k 2", {{"k", "2"}}},                              // a later key replaces an earlier one
      {"\"unterminated value", {{"0", "unterminated value"}}},  // runs to the end
      {"\"\" b", {{"0", ""}, {"1", "b"}}},
      {"/fsr", {{"fsr", ""}}},
      {"", {}},
      {"   ", {}},
      {"/ x", {{"", "x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(CCommandLine::parse(c.text), c.expected) << c.text;
}

TEST(CCommandLineTest, WordForm) {
  struct Case {
    std::vector<std::string> words;
    Map expected;
  };
  const Case cases[] = {
      {{"-s", "-p", "42"}, {{"s", ""}, {"p", "42"}}},
      {{"my file", "-x"}, {{"0", "my file"}, {"x", ""}}},
      // A word beginning with "/" is a path, never a switch.
      {{"/home/me/game", "-fsr"}, {{"0", "/home/me/game"}, {"fsr", ""}}},
      {{"-p", "/tmp/x", "b"}, {{"p", "/tmp/x"}, {"0", "b"}}},
      {{"-k", "a b", "-k", "c"}, {{"k", "c"}}},
      {{"-frames", "-1"}, {{"frames", ""}, {"1", ""}}},
      {{"", "x"}, {{"0", ""}, {"1", "x"}}},
      {{}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CCommandLine::parseWords(c.words), c.expected) << ::testing::PrintToString(c.words);
}

}  // namespace
}  // namespace velmora
