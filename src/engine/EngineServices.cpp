// The engine's usual services: the variable store (which the "var" tag family works on)
// and the scenario parser.
#include "engine/EngineServices.h"

#include "file/Charset.h"
#include "script/CEngineVariables.h"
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
  services.variables = std::make_unique<CEngineVariables>(defaultCharset());
  services.parser = parseScenario;
  return services;
}

}  // namespace velmora
