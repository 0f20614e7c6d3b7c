// ILayerRecords: per layer id, the blocks that rebuild that layer when a save is
// loaded. Tags that build or change a layer write here unless they are replaying.
#pragma once

#include <string>

namespace velmora {

class CScriptBlock;

class ILayerRecords {
 public:
  virtual ~ILayerRecords() = default;
  // The id's records become exactly block.
  virtual void setRecords(const std::string& id, const CScriptBlock& block) = 0;
  virtual void appendRecord(const std::string& id, const CScriptBlock& block) = 0;
  virtual void removeRecords(const std::string& id) = 0;
};

}  // namespace velmora
