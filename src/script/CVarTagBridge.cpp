// The "var" tag's view of the engine.
#include "script/CVarTagBridge.h"

#include "script/CVelmora.h"

namespace velmora {

// Seeded from std::random_device, so sequences differ between bridges.
CVarTagBridge::CVarTagBridge(CVelmora& engine, CVelmoraVariables& store)
    : m_engine(engine), m_store(store), m_random(std::random_device{}()) {}

void CVarTagBridge::logBlock(int level, const CScriptBlock& block, const std::string& message) {
  // The "%s" format keeps any '%' in the message from acting as a directive.
  m_engine.logBlock(level, block, "%s", message.c_str());
}

int CVarTagBridge::charset() const {
  return m_engine.charset();
}

}  // namespace velmora
