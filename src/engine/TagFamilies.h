// The engine's tag families in one table: each entry names a family and builds it over
// the engine's tag context and its own subsystem, registering its tags through the
// engine (which refuses a name a family already has). A family whose subsystem the
// engine lacks (no stage, no input...) installs nothing.
#pragma once

#include <memory>
#include <vector>

namespace velmora {

class CVelmora;

struct TTagFamily {
  const char* name;
  // Builds the family and registers its tags; returns what the engine keeps alive for
  // it (nullptr when it needs nothing kept or was not installed).
  std::shared_ptr<void> (*install)(CVelmora& engine);
};

// Every family, in the order the engine installs them.
const std::vector<TTagFamily>& engineTagFamilies();

}  // namespace velmora
