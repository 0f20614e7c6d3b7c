// The services an engine is normally built from: the variable store and the scenario
// parser. Callers add the input and window services they have.
#pragma once

#include <memory>

#include "engine/CVelmora.h"

namespace velmora {

CVelmora::Services makeEngineServices();

class CLayerTags;
// Installs the layer tags ("lyc", "lyprop", ... "lysave") on an engine that has a stage,
// over its layer records and with its save directory.
std::shared_ptr<CLayerTags> installLayerTags(CVelmora& engine);

}  // namespace velmora
