// CCommandLine: the command-line parser. Switches start with "/" or "-" in the text
// form; positional words get the keys "0", "1", ... in order. Keys are
// case-sensitive and a later key replaces an earlier one.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmora {

class CCommandLine {
 public:
  using ArgumentMap = std::map<std::string, std::string>;

  // The single-string form: a switch's value is the next word unless that word is a
  // switch too; a value may be quoted with double or single quotes.
  static ArgumentMap parse(const std::string& text);

  // Words as the shell hands them over (program name excluded). Only "-" introduces
  // a switch: a word beginning with "/" is a path and therefore positional.
  static ArgumentMap parseWords(const std::vector<std::string>& words);
};

}  // namespace velmora
