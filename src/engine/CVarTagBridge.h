// CVarTagBridge: the engine as the "var" tag sees it (IVarTagHost): the variable
// store, the block log, the charset, the engine's random generator, and the answers
// about the screen, the window and the layer tree. Questions about subsystems the
// engine does not have stay unanswered and change nothing.
#pragma once

#include "script/IVarTagHost.h"

namespace velmora {

class CVelmora;

class CVarTagBridge : public IVarTagHost {
 public:
  CVarTagBridge(CVelmora& engine, CVelmoraVariables& store);

  CVelmoraVariables& variables() override { return m_store; }
  void logBlock(int level, const CScriptBlock& block, const std::string& message) override;
  int charset() const override;
  const CConfiguration& configuration() const override;
  std::mt19937& randomGenerator() override;
  bool answerEngineState(const std::string& function, const CScriptBlock& block) override;

 private:
  // "get_layer_info": one layer by "id", or every layer of the tree.
  bool answerLayerInfo(const CScriptBlock& block);

  CVelmora& m_engine;
  CVelmoraVariables& m_store;
};

}  // namespace velmora
