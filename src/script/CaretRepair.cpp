// Finding a saved block again in a changed script.
#include "script/CaretRepair.h"

#include <cstdlib>

#include "script/CScriptStore.h"

namespace velmora {

namespace {

bool sameTag(const CScriptBlock& a, const CScriptBlock& b) {
  return a.name() == b.name() && a.parameters() == b.parameters();
}

// The index of the block equal to wanted nearest to around; -1 when there is none.
int nearestMatch(const CScriptStore::Blocks& blocks, const CScriptBlock& wanted, int around) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(blocks.size()); ++i) {
    if (!sameTag(blocks[i], wanted)) continue;
    // The "<=" lets a later match replace an earlier one at equal distance: around 5 with matches
    // at 3 and 7 yields 7.
    if (best < 0 || std::abs(i - around) <= std::abs(best - around)) best = i;
  }
  return best;
}

}  // namespace

TCaretRepair repairCaret(CScriptStore& scripts, CCaret& caret) {
  TCaretRepair repair;
  repair.from = repair.to = caret.index;
  const CScriptBlock& saved = caret.savedBlock;
  // A line below 1 means no block was saved, so the caret is kept as it is.
  if (saved.line() < 1) return repair;
  std::string name = caret.file;
  // A non-zero result of load counts as failure here; an empty file name also fails without
  // loading anything.
  const CScriptStore::Blocks* blocks = name.empty() || scripts.load(name) ? nullptr : scripts.blocks(name);
  if (!blocks) {
    repair.result = TCaretRepair::FAILED;
    return repair;
  }
  // The caret's index points one past the block it executed last, so index 12 checks block 11.
  const int place = caret.index - 1;
  if (place >= 0 && place < static_cast<int>(blocks->size())) {
    const CScriptBlock& now = (*blocks)[place];
    if (sameTag(now, saved) && now.line() == saved.line()) return repair;
  }
  // Unlike the check above, the search ignores the line, so a block that only moved is still
  // found.
  const int found = nearestMatch(*blocks, saved, place);
  if (found < 0) {
    repair.result = TCaretRepair::FAILED;
    return repair;
  }
  // Adding 1 restores the one-past convention, so match 11 becomes index 12.
  caret.index = found + 1;
  repair.to = caret.index;
  repair.result = TCaretRepair::REPAIRED;
  return repair;
}

}  // namespace velmora
