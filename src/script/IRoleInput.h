// IRoleInput: the input questions the engine core asks once per frame, by key role
// (0 advance, 1 enter and 2 leave the right-click routine, 3 hide, 4 show, 5 backlog,
// 9 automode on, 10 and 11 automode off, 12 skip on, 13 skip off, 14 control skip
// while held, 15 and 16 avoid mode) and by virtual key.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "input/IInputSource.h"
#include "platform/NativeWindow.h"

namespace velmora {

class CVelmoraInput;
class ISerializable;
class CVelmoraTouch;

class IRoleInput {
 public:
  enum Role {
    ROLE_DECIDE = 0,
    ROLE_CANCEL = 1,
    ROLE_LEAVE_RCLICK = 2,
    ROLE_HIDE = 3,
    ROLE_SHOW = 4,
    ROLE_BACKLOG = 5,
    ROLE_AUTOMODE_ON = 9,
    ROLE_AUTOMODE_OFF_BY_CLICK = 10,
    ROLE_AUTOMODE_OFF = 11,
    ROLE_SKIP_ON = 12,
    ROLE_SKIP_OFF = 13,
    ROLE_CONTROL_SKIP = 14,
    ROLE_AVOID_IN = 15,
    ROLE_AVOID_OUT = 16,
  };
  static constexpr int VK_F5 = 116;

  // The pointer as layer events see it: game coordinates (-1, -1 when unknown) and the
  // left button's state this frame.
  struct TPointerState {
    float x = -1;
    float y = -1;
    bool leftDecide = false;
    bool leftDown = false;
    bool leftDownEdge = false;
  };

  virtual ~IRoleInput() = default;
  // Samples the devices for the frame that starts at now (milliseconds).
  virtual void update(int now) = 0;
  // True in the frame a key of the role went down.
  virtual bool roleDecided(int role) const = 0;
  // True while a key of the role is held.
  virtual bool roleDown(int role) const = 0;
  // True in the frame the virtual key went down.
  virtual bool keyDecided(int virtualKey) const = 0;
  virtual TPointerState pointerState() const { return {}; }
  // Whether key fires its push handler this frame: decided (repeat false) or pushed,
  // auto-repeat included (repeat true).
  virtual bool keyPushed(int, bool) const { return false; }
  // Back to the default key roles (boot).
  virtual void resetRoles() {}
  // The role's codes become exactly these (wheel codes 136/137 included); false when
  // this input has no key configuration.
  virtual bool configureRole(int role, const std::vector<int>& codes) { return false; }
  // Input that arrives as window events (wheel notches, pointer movement).
  virtual void windowEvent(const platform::WindowEvent& event, int now) {}
  // Window client coordinates to game coordinates: game = (client - offset) * scale.
  virtual void setScreenLayout(float scale, float offsetX, float offsetY) {}
  // The "mouse" tag with its parameters: moves the pointer, hides or shows the cursor,
  // sets the automatic hiding. Returns log messages (UTF-8 literals) for faulty
  // parameters, in which case nothing changed.
  virtual std::vector<const char*> mouse(const std::map<std::string, std::string>& parameters) { return {}; }
  // Once per frame: hides the cursor when the automatic hiding's time has run out.
  virtual void updateCursor(int now) {}
  // Shows the cursor (boot).
  virtual void showCursor() {}
  // The per-code key state behind the roles (the scripts' key questions and overrides);
  // nullptr when this input has none.
  virtual CVelmoraInput* keyState() { return nullptr; }
  // The key configuration as the system data save it; nullptr when there is none.
  virtual ISerializable* keyConfiguration() { return nullptr; }
  // The mouse setting the system data keep: the cursor's automatic hiding delay.
  virtual int mouseSetting() const { return 0; }
  virtual void setMouseSetting(int) {}
  // The touch input, nullptr when this input has none.
  virtual CVelmoraTouch* touch() { return nullptr; }
  // The touch-hold gesture is recognised only while set (click waits with automode allowed).
  virtual void setTouchHold(bool enabled) {}
  // The input method's events of the frame sampled last, oldest first.
  virtual const std::vector<TTextEvent>& textEvents() const {
    static const std::vector<TTextEvent> none;
    return none;
  }
  // The device source behind the table (text input switching, clipboard); nullptr if none.
  virtual IInputSource* source() { return nullptr; }
};

}  // namespace velmora
