// CCaret: a script position (file, index of the next block) with the wait state that
// belongs to it. The call stack is a stack of carets; the current caret also carries
// the script status, so returning from a subroutine restores the wait it left.
#pragma once

#include <deque>
#include <string>

#include "script/CScriptBlock.h"

namespace velmora {

class CCaret {
 public:
  CCaret() = default;
  CCaret(std::string file, int index) : file(std::move(file)), index(index) {}

  // Clears the deadline, the four wait flags and the video wait.
  void resetWait();
  bool anyWaitFlag() const { return waitTime || waitTextTween || waitSecondTween || waitSound; }
  // The deadline delay milliseconds after now, kept inside the int range (a far one is
  // simply never reached) and moved off 0, which would mean no deadline at all.
  void setDeadline(int now, long long delay);

  std::string file;
  int index = 0;

  int waitDeadline = 0;  // 0: none
  bool waitTime = false;
  bool waitTextTween = false;
  bool waitSecondTween = false;
  bool waitSound = false;
  std::string soundName;
  int soundHandle = 0;
  bool waitVideo = false;
  std::string videoName;

  std::deque<CScriptBlock> injected;  // run before the next script block
  CScriptBlock savedBlock;

  int status = 0;
  int previousStatus = 0;
};

}  // namespace velmora
