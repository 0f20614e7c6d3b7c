// Readers for tag parameters of a block, over the one reading of values in
// core/TagValues.h: "on unless 0" flags, decimal integers (0 when not a number) and
// comma-separated lists.
#pragma once

#include <string>
#include <vector>

#include "core/TagValues.h"
#include "script/CScriptBlock.h"

namespace velmora::tagparam {

// True when absent or empty; false only for the exact text "0".
inline bool onUnlessZero(const CScriptBlock& block, const std::string& name) {
  return tagvalue::flag(block.get(name));
}

// True only when the parameter is given and its text is not exactly "0" (an absent
// parameter is off).
inline bool givenAndOn(const CScriptBlock& block, const std::string& name) {
  return block.has(name) && tagvalue::flag(block.get(name));
}

// Decimal with optional sign; 0 when absent or not a number.
int integer(const CScriptBlock& block, const std::string& name);

// Splits at commas (empty pieces kept).
std::vector<std::string> commaList(const std::string& text);

}  // namespace velmora::tagparam
