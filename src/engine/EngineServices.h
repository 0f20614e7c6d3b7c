// The services an engine is normally built from: the variable store and the scenario
// parser. Callers add the input and window services they have.
#pragma once

#include <memory>

#include "engine/CVelmora.h"

namespace velmora {

CVelmora::Services makeEngineServices();

}  // namespace velmora
