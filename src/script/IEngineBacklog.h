// IEngineBacklog: the backlog as the engine core sees it: opening it from a click wait,
// one step of the backlog status per frame, and the var tag's questions about it. The
// engine holds one when the backlog is installed; without one the backlog never opens.
#pragma once

#include <string>

namespace velmora {

class CScriptBlock;

class IEngineBacklog {
 public:
  virtual ~IEngineBacklog() = default;
  // Shows the newest page; false when there is nothing to show (the backlog refuses).
  virtual bool openBacklog() = 0;
  // The frame's input while the backlog is shown; true when it closed.
  virtual bool stepBacklog() = 0;
  // "get_backlog_size", "get_backlog_tags"; true when unanswered.
  virtual bool answerBacklogState(const std::string& function, const CScriptBlock& block) = 0;
};

}  // namespace velmora
