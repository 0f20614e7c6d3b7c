// The default role table and the saved form of the role map.
#include "input/CVelmoraKeyConfig.h"

#include <initializer_list>

#include "save/CSerializer.h"

namespace velmora {

namespace {
// Every key, button, wheel and gesture code that brings hidden message layers back.
const std::initializer_list<int> kAnyInput = {1,   2,   13,  16,  17,  27,  32,  38,  40, 65,
                                              136, 137, 139, 140, 143, 151, 152, 153, 154};
}  // namespace

CVelmoraKeyConfig::CVelmoraKeyConfig(CInputBase* input) : CKeyConfig(input) {
  setDefaults();
}

void CVelmoraKeyConfig::setDefaults() {
  struct Binding {
    int role;
    std::initializer_list<int> codes;
  };
  const Binding bindings[] = {
      {ROLE_ADVANCE, {1, 13, 137}},
      {ROLE_ENTER_RCLICK, {2, 27, 139}},
      {ROLE_LEAVE_RCLICK, {2, 27, 139}},
      {ROLE_HIDE, {32, 154}},
      {ROLE_SHOW, kAnyInput},
      {ROLE_OPEN_BACKLOG, {38, 136, 151}},
      {ROLE_CLOSE_BACKLOG, {2, 27, 139}},
      {ROLE_BACKLOG_BACK, {38, 136, 151}},
      {ROLE_BACKLOG_FORWARD, {40, 137, 153}},
      {ROLE_START_AUTO, {65, 143}},
      {ROLE_STOP_AUTO_ON_CLICK, kAnyInput},
      {ROLE_STOP_AUTO, {2, 16, 17, 27, 32, 38, 40, 65, 136, 139, 140, 143, 151, 152, 153, 154}},
      {ROLE_START_SKIP, {16, 152}},
      {ROLE_STOP_SKIP, kAnyInput},
      {ROLE_CONTROL_SKIP, {17, 140}},
      {ROLE_ENTER_AVOID, {}},
      {ROLE_LEAVE_AVOID, {}},
  };
  for (const Binding& binding : bindings) {
    clearRole(binding.role);
    for (int code : binding.codes) addKey(binding.role, code);
  }
}

template <class Codes, class Fields>
void CVelmoraKeyConfig::describeFields(Codes& roleCodes, Fields& fields) {
  fields(1, roleCodes);
}

void CVelmoraKeyConfig::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  describeFields(roleCodes(), writer);
}

void CVelmoraKeyConfig::deserialize(CSerializer& serializer) {
  // A missing or unreadable field leaves the copy, and so the configuration, as it was.
  RoleCodes codes = roleCodes();
  CSerializer::CFieldReader reader(serializer);
  describeFields(codes, reader);
  setRoleCodes(codes);
}

}  // namespace velmora
