// The "var" tag's view of the engine. Layer answers read each node's fore page, the
// picture the player sees, and truncate fractions toward zero.
#include "engine/CVarTagBridge.h"

#include <map>
#include <memory>

#include "display/CVelmoraLayer.h"
#include "engine/CVelmora.h"
#include "script/CScriptBlock.h"
#include "script/CVelmoraVariables.h"

namespace velmora {

namespace {

// Writes prefix.left ... prefix.visible for one layer node.
void writeLayerProperties(CVelmoraVariables& variables, const std::string& prefix, const CLayerSet& layer) {
  // Writes each value under prefix plus "." plus key. Fractions truncate: alpha 0.5 becomes 127,
  // and xscale 1.5 becomes 150.
  const auto set = [&](const char* key, int value) { variables.setInt(prefix + "." + key, value); };
  set("left", static_cast<int>(layer.getX()));
  set("top", static_cast<int>(layer.getY()));
  set("width", static_cast<int>(layer.getWidth()));
  set("height", static_cast<int>(layer.getHeight()));
  set("alpha", static_cast<int>(layer.getAlpha() * 255.0f));
  set("xscale", static_cast<int>(layer.getXScale() * 100.0f));
  set("yscale", static_cast<int>(layer.getYScale() * 100.0f));
  set("rotate", static_cast<int>(layer.getRotate()));
  set("layermode", layer.getLayerMode());
  set("negative", layer.getNegative() ? 1 : 0);
  set("grayscale", layer.getGrayscale() ? 1 : 0);
  set("colormultiply", static_cast<int>(layer.getColorMultiply()));
  set("visible", layer.getVisible() ? 1 : 0);
}

}  // namespace

CVarTagBridge::CVarTagBridge(CVelmora& engine, CVelmoraVariables& store) : m_engine(engine), m_store(store) {}

std::mt19937& CVarTagBridge::randomGenerator() {
  return m_engine.randomGenerator();
}

void CVarTagBridge::logBlock(int level, const CScriptBlock& block, const std::string& message) {
  // The message goes through "%s" so that a '%' in it is not read as a format directive.
  m_engine.logBlock(level, block, "%s", message.c_str());
}

int CVarTagBridge::charset() const {
  return m_engine.charset();
}

const CConfiguration& CVarTagBridge::configuration() const {
  return m_engine.configuration();
}

// Returns false once a value is written, and true when the engine part it needs (stage, backlog,
// text) is absent and nothing was written.
bool CVarTagBridge::answerEngineState(const std::string& function, const CScriptBlock& block) {
  const std::string& name = block.get("name");
  const CStage* stage = m_engine.stage();
  if (function == "screen_width" || function == "screen_height") {
    if (stage == nullptr) return true;
    m_store.setInt(name, function == "screen_width" ? stage->getGameWidth() : stage->getGameHeight());
    return false;
  }
  if (function == "fullscreen") {
    m_store.setInt(name, m_engine.systemUi().isFullScreen() ? 1 : 0);
    return false;
  }
  if (function == "minimize") {
    m_store.setInt(name, m_engine.systemUi().isMinimized() ? 1 : 0);
    return false;
  }
  if (function == "get_layer_info") return answerLayerInfo(block);
  // The 12-character prefix sends every "get_backlog_" and "get_message_" function to its own
  // part.
  if (function.compare(0, 12, "get_backlog_") == 0)
    return m_engine.backlog() ? m_engine.backlog()->answerBacklogState(function, block) : true;
  if (function.compare(0, 12, "get_message_") == 0)
    return m_engine.text() ? m_engine.text()->answerMessageState(function, block) : true;
  // Any other function is answered by the engine itself.
  return m_engine.answerVarFunction(function, block);
}

bool CVarTagBridge::answerLayerInfo(const CScriptBlock& block) {
  const CStage* stage = m_engine.stage();
  // Without a stage or root layer no layer info is written.
  if (stage == nullptr || !stage->getRoot()) return true;
  const CVelmoraLayer& root = *stage->getRoot();
  const std::string& name = block.get("name");
  // With an id, that one layer's properties go straight under name, with no index, id or size
  // entries.
  if (block.has("id")) {
    const std::shared_ptr<CLayerSet> layer = root.findLayer(block.get("id"));
    if (!layer) return true;
    writeLayerProperties(m_store, name, *layer);
    return false;
  }
  std::map<std::string, std::shared_ptr<CLayerSet>> layers;
  // The layers are collected into a map sorted by id, so the numeric indices follow id order.
  root.collectLayers("", layers, "");
  // Style "map" keys each entry by its id; otherwise entries are numbered from 0.
  const bool byId = block.get("style") == "map";
  int index = 0;
  for (const auto& [id, layer] : layers) {
    const std::string prefix = name + "." + (byId ? id : std::to_string(index));
    m_store.setString(prefix + ".id", id);
    writeLayerProperties(m_store, prefix, *layer);
    ++index;
  }
  // Counts the entries written, 0 when there are no layers.
  m_store.setInt(name + ".size", index);
  return false;
}

}  // namespace velmora
