// The engine's usual services: the variable store (which the "var" tag family works on),
// the scenario parser and the Lua bridge.
#include "engine/EngineServices.h"

#include "engine/CLuaBridge.h"
#include "file/Charset.h"
#include "script/CEngineVariables.h"
#include "script/CVelmoraParser.h"

namespace velmora {

namespace {

void parseScenario(std::string bytes, int charset, CScriptStore::ParsedScript& out) {
  CVelmoraParser parser;
  parser.setCharset(charset);
  parser.setText(std::move(bytes));
  parser.parse();
  out.blocks = parser.takeBlocks();
  out.labels = parser.labels();
  out.errors = parser.errors();
}

}  // namespace

CVelmora::Services makeEngineServices() {
  CVelmora::Services services;
  services.variables = std::make_unique<CEngineVariables>(defaultCharset());
  services.parser = parseScenario;
  services.installTags = [](CVelmora& engine) { CLuaBridge::install(engine); };
  return services;
}

}  // namespace velmora
