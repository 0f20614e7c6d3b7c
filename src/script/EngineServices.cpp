// The engine's usual services. The variable store and the scenario parser join here
// as soon as they are part of the build; until then no engine can be made.
#include "script/EngineServices.h"

namespace velmora {

CVelmora::Services makeEngineServices() {
  return CVelmora::Services();
}

}  // namespace velmora
