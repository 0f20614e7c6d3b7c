// The configuration store singleton; created on first use, destroyed at shutdown.
#include "shell/CDynamicVariables.h"

#include <memory>

namespace velmora {

namespace {
std::unique_ptr<CDynamicVariables>& storage() {
  static std::unique_ptr<CDynamicVariables> store;
  return store;
}
}  // namespace

CDynamicVariables& CDynamicVariables::instance() {
  auto& store = storage();
  if (!store) store = std::make_unique<CDynamicVariables>();
  return *store;
}

void CDynamicVariables::destroyInstance() {
  storage().reset();
}

}  // namespace velmora
