// The load-time repair of a saved script position. A saved caret keeps the block it
// executed last (the one before its index); when the script changed since the save and
// that block is no longer there, the caret moves to the same block where it is now.
#pragma once

#include <string>

#include "script/CCaret.h"

namespace velmora {

class CScriptStore;

struct TCaretRepair {
  enum Result { KEPT, REPAIRED, FAILED };
  Result result = KEPT;
  int from = 0;  // the saved index
  int to = 0;    // the index now (from when not repaired)
};

// Checks caret against the current scripts and moves it when its block moved: the
// block at the saved place must equal the saved block (tag, line and parameters);
// otherwise the same tag with the same parameters is looked for in the whole file and
// the match nearest to the saved place wins (a later one on a tie). A caret without a
// saved block (line < 1) is kept as it is. FAILED when the file does not load or the
// block is nowhere in it; the index is then left alone.
TCaretRepair repairCaret(CScriptStore& scripts, CCaret& caret);

}  // namespace velmora
