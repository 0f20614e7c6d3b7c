// The engine's usual services: the variable store, the scenario parser and the "var"
// tag over that store.
#include "script/EngineServices.h"

#include "file/Charset.h"
#include "script/CEngineVariables.h"
#include "script/CVarTag.h"
#include "script/CVarTagBridge.h"
#include "script/CVelmoraParser.h"

namespace velmora {

namespace {

void parseScenario(const std::string& bytes, int charset, CScriptStore::ParsedScript& out) {
  // The default constructor reads "tag.ini"; parse never fails as a whole, so problems arrive only
  // as entries in errors.
  CVelmoraParser parser;
  parser.setCharset(charset);
  parser.setText(bytes);
  parser.parse();
  // The blocks are moved out while labels and errors are copied.
  out.blocks = parser.takeBlocks();
  out.labels = parser.labels();
  out.errors = parser.errors();
}

}  // namespace

CVelmora::Services makeEngineServices() {
  CVelmora::Services services;
  auto variables = std::make_unique<CEngineVariables>(defaultCharset());
  // The raw pointer is taken before ownership moves into services; the store itself stays where it
  // is, so the pointer holds as long as services.variables keeps it.
  CVelmoraVariables* store = &variables->store();
  services.variables = std::move(variables);
  services.parser = parseScenario;
  services.installTags = [store](CVelmora& engine) {
    auto tag = std::make_shared<CVarTag>();
    auto bridge = std::make_shared<CVarTagBridge>(engine, *store);
    // The handler's copies of tag and bridge keep both alive while it is registered; the replaying
    // flag is ignored.
    engine.registerTag("var", [tag, bridge](CScriptBlock& block, bool) { tag->execute(block, *bridge); });
  };
  return services;
}

}  // namespace velmora
