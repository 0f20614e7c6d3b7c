// CVelmoraKeyConfig: the engine's key configuration with the default roles (advance,
// right-click routine, hide, backlog, auto and skip modes, avoid mode). Its saved
// form is the role-to-codes map alone (field 1); the wheel flags are not saved and
// come from the defaults or from the "keyconfig" tag. A damaged image leaves the
// configuration as it was.
#pragma once

#include "input/CKeyConfig.h"
#include "save/ISerializable.h"

namespace velmora {

class CVelmoraKeyConfig : public CKeyConfig, public ISerializable {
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

  void serialize(CSerializer& serializer) const override;
  void deserialize(CSerializer& serializer) override;

 private:
  template <class Codes, class Fields>
  static void describeFields(Codes& roleCodes, Fields& fields);
};

}  // namespace velmora
