// The engine's usual services: the variable store, the scenario parser, the "var" tag
// over that store and the Lua bridge.
#include "engine/EngineServices.h"

#include "display/CLayerTags.h"
#include "engine/CLuaBridge.h"
#include "engine/CVarTagBridge.h"
#include "file/Charset.h"
#include "script/CEngineVariables.h"
#include "script/CVarTag.h"
#include "script/CVelmoraParser.h"

namespace velmora {

namespace {

void parseScenario(const std::string& bytes, int charset, CScriptStore::ParsedScript& out) {
  CVelmoraParser parser;
  parser.setCharset(charset);
  parser.setText(bytes);
  parser.parse();
  out.blocks = parser.takeBlocks();
  out.labels = parser.labels();
  out.errors = parser.errors();
}

}  // namespace

CVelmora::Services makeEngineServices() {
  CVelmora::Services services;
  auto variables = std::make_unique<CEngineVariables>(defaultCharset());
  CVelmoraVariables* store = &variables->store();
  services.variables = std::move(variables);
  services.parser = parseScenario;
  services.installTags = [store](CVelmora& engine) {
    auto tag = std::make_shared<CVarTag>();
    auto bridge = std::make_shared<CVarTagBridge>(engine, *store);
    engine.registerTag("var", [tag, bridge](CScriptBlock& block, bool) { tag->execute(block, *bridge); });
    if (engine.stage()) installLayerTags(engine);
    CLuaBridge::install(engine);
  };
  return services;
}

std::shared_ptr<CLayerTags> installLayerTags(CVelmora& engine) {
  CLayerTags::THooks hooks;
  hooks.saveDataPath = engine.configuration().getString("SaveDataPath");
  return CLayerTags::install(engine, engine, *engine.stage(), engine.sharedLayerRecords(), std::move(hooks));
}

}  // namespace velmora
