// CVarTagBridge: the engine as the "var" tag sees it (IVarTagHost): the variable
// store, the block log, the charset and the engine's random generator.
#pragma once

#include <random>

#include "script/IVarTagHost.h"

namespace velmora {

class CVelmora;

class CVarTagBridge : public IVarTagHost {
 public:
  CVarTagBridge(CVelmora& engine, CVelmoraVariables& store);

  CVelmoraVariables& variables() override { return m_store; }
  void logBlock(int level, const CScriptBlock& block, const std::string& message) override;
  int charset() const override;
  std::mt19937& randomGenerator() override { return m_random; }

 private:
  CVelmora& m_engine;
  CVelmoraVariables& m_store;
  std::mt19937 m_random;
};

}  // namespace velmora
