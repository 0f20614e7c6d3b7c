// IEngineText: the text unit as the engine core sees it: the var tag's questions about
// message layers. The engine holds one when the text unit is installed; without one
// those questions stay unanswered.
#pragma once

#include <string>

namespace velmora {

class CScriptBlock;

class IEngineText {
 public:
  virtual ~IEngineText() = default;
  // "get_message_layer_width", "get_message_layer_height", "get_message_tags"; true
  // when unanswered.
  virtual bool answerMessageState(const std::string& function, const CScriptBlock& block) = 0;
};

}  // namespace velmora
