// CCaret: a script position (file, index of the next block) with the wait state that
// belongs to it. The call stack is a stack of carets; the current caret also carries
// the script status, so returning from a subroutine restores the wait it left.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "script/CScriptBlock.h"

namespace velmora {

class CCaret {
 public:
  CCaret() = default;
  CCaret(std::string file, int index) : file(std::move(file)), index(index) {}

  // What a wait holds for besides its deadline: target of a registered wait source.
  struct TWaitOn {
    std::string source;
    std::string target;
  };
  // The wait source of the "wait" tag's video parameter; a video ends its own wait, so
  // it is not one of the waits a click shortens (anyWaitFlag).
  static constexpr const char* kVideoWait = "video";
  // The wait source of typesetting text (the "wait" tag's scenario parameter).
  static constexpr const char* kTextWait = "text";
  // The wait source of the "wait" tag's se parameter (target: the effect channel).
  static constexpr const char* kSoundWait = "sound";

  // Clears the deadline, the timed flag and every wait on a source.
  void resetWait();
  bool anyWaitFlag() const;
  // The deadline delay milliseconds after now, kept inside the int range (a far one is
  // simply never reached) and moved off 0, which would mean no deadline at all.
  void setDeadline(int now, long long delay);

  std::string file;
  int index = 0;

  int waitDeadline = 0;  // 0: none
  bool waitTime = false;
  std::vector<TWaitOn> waits;

  std::deque<CScriptBlock> injected;  // run before the next script block
  CScriptBlock savedBlock;

  int status = 0;
  int previousStatus = 0;
};

}  // namespace velmora
