// CEngineSwitches: the command-line switches the engine itself reads, with their
// help texts and value checks. Every other switch stays in the parsed command line for
// the game's scripts; only a bad value of an engine switch stops the start.
#pragma once

#include <string>
#include <vector>

#include "shell/CCommandLine.h"

namespace velmora {

class CEngineSwitches {
 public:
  enum class Kind { Flag, Number, Path, Word };

  struct TSwitch {
    const char* name;  // without the leading "-"
    Kind kind;
    const char* valueName;  // as shown in the usage ("N", "FILE")
    int minimum;            // numbers only
    int maximum;
    const char* help;
  };

  struct TCheck {
    std::string error;  // empty when the start may go on
    std::vector<std::string> warnings;
  };

  static const std::vector<TSwitch>& table();
  static const TSwitch* find(const std::string& name);

  // The words (program name excluded) ask for the usage: "--help" or "-h" anywhere.
  static bool wantsHelp(const std::vector<std::string>& words);
  // The text "--help" prints.
  static std::string usage();

  // Checks the engine switches of a parsed command line: a missing or bad value is an
  // error; an unknown switch a letter or two away from an engine switch, and a value
  // given to a switch that takes none, are warnings.
  static TCheck check(const CCommandLine::ArgumentMap& arguments);

  // A whole decimal number that fits an int: optional sign, digits, nothing else.
  static bool parseWholeNumber(const std::string& text, int& value);
};

}  // namespace velmora
