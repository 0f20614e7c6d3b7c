// Parameter readers shared by the tag units.
#include "script/TagParameters.h"

namespace velmora::tagparam {

// Reads tag parameters for the tag units. integer hands a block's named value to the shared
// converter of core/TagValues.h. commaList cuts a text at every comma, so "a,,b" gives "a", "" and
// "b", and "" gives one empty piece.
int integer(const CScriptBlock& block, const std::string& name) {
  return tagvalue::integer(block.get(name));
}

std::vector<std::string> commaList(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == ',') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  return pieces;
}

}  // namespace velmora::tagparam
