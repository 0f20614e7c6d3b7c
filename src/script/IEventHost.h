// IEventHost: the engine's side of events, as the event tag families see it: tag
// registration, the engine-wide handler slots, the per-button window handlers, the key
// bindings checked at waits, and reporting or firing handler blocks.
#pragma once

#include <functional>
#include <string>

#include "script/CScriptBlock.h"

namespace velmora {

class IEventHost {
 public:
  using TagHandler = std::function<void(CScriptBlock& block, bool replaying)>;

  // Engine-wide events with one handler block each.
  enum HandlerSlot {
    HANDLER_AUTOMODE_IN,
    HANDLER_AUTOMODE_OUT,
    HANDLER_COMMANDSKIP_IN,
    HANDLER_COMMANDSKIP_OUT,
    HANDLER_CONTROLSKIP_IN,
    HANDLER_CONTROLSKIP_OUT,
    HANDLER_HIDE_IN,
    HANDLER_HIDE_OUT,
    HANDLER_BACKLOG_IN,
    HANDLER_BACKLOG_OUT,
    HANDLER_WINDOW_BUTTON,
    HANDLER_DIRECTION_CHANGE,
    HANDLER_SLOT_COUNT
  };

  virtual ~IEventHost() = default;
  virtual void registerTag(const std::string& name, TagHandler handler) = 0;
  // An empty block clears the slot.
  virtual void setEventHandler(HandlerSlot slot, const CScriptBlock& handler) = 0;
  // Per-button window-button handlers (the default one is HANDLER_WINDOW_BUTTON); an
  // empty block clears the button's handler.
  virtual void setWindowButtonHandler(int button, const CScriptBlock& handler) = 0;
  // Key bindings checked first at click waits and page stops; true when one fired.
  virtual void setKeyBindings(std::function<bool()> check) = 0;
  // Runs the handler now; true when nothing ran or the handler's place is missing.
  virtual bool fireHandler(const CScriptBlock& handler) = 0;
  // An event reported by a layer, tween, sound or video (kind: layer event type); it runs
  // under the engine's once-per-frame and deferral rules.
  virtual void onEvent(int kind, bool force, const CScriptBlock& handler) = 0;
  // The script running now: a handler block that names a label alone means a label of it.
  virtual std::string currentFile() const = 0;
};

}  // namespace velmora
