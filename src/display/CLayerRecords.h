// CLayerRecords: the engine's store of layer records, per layer id the blocks that
// rebuild that layer, in the order the tags ran. Ids are kept in map order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "display/ILayerRecords.h"
#include "script/CScriptBlock.h"

namespace velmora {

class CLayerRecords : public ILayerRecords {
 public:
  using RecordMap = std::map<std::string, std::vector<CScriptBlock>>;

  void setRecords(const std::string& id, const CScriptBlock& block) override { m_records[id] = {block}; }
  void appendRecord(const std::string& id, const CScriptBlock& block) override {
    m_records[id].push_back(block);
  }
  void removeRecords(const std::string& id) override { m_records.erase(id); }

  const RecordMap& all() const { return m_records; }
  void clear() { m_records.clear(); }

 private:
  RecordMap m_records;
};

}  // namespace velmora
