// CVelmoraKeyConfig: the engine's key configuration with the default roles (advance,
// right-click routine, hide, backlog, auto and skip modes, avoid mode). Its saved
// form is the role-to-codes map alone; the wheel flags come from the defaults or from
// the "keyconfig" tag.
#pragma once

#include "input/CKeyConfig.h"

namespace velmora {

class CVelmoraKeyConfig : public CKeyConfig {
 public:
  enum Role : int {
    ROLE_ADVANCE = 0,
    ROLE_ENTER_RCLICK = 1,
    ROLE_LEAVE_RCLICK = 2,
    ROLE_HIDE = 3,
    ROLE_SHOW = 4,
    ROLE_OPEN_BACKLOG = 5,
    ROLE_CLOSE_BACKLOG = 6,
    ROLE_BACKLOG_BACK = 7,
    ROLE_BACKLOG_FORWARD = 8,
    ROLE_START_AUTO = 9,
    ROLE_STOP_AUTO_ON_CLICK = 10,
    ROLE_STOP_AUTO = 11,
    ROLE_START_SKIP = 12,
    ROLE_STOP_SKIP = 13,
    ROLE_CONTROL_SKIP = 14,
    ROLE_ENTER_AVOID = 15,
    ROLE_LEAVE_AVOID = 16,
    ROLE_COUNT = 17,
  };

  explicit CVelmoraKeyConfig(CInputBase* input = nullptr);

  // Binds the default codes of every role (roles 15 and 16 stay empty).
  void setDefaults();
};

}  // namespace velmora
