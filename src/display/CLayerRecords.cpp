// CLayerRecords: renaming collects the moved entries first so that a target inside the
// source subtree (a to a.b) never meets an entry it has just written.
#include "display/CLayerRecords.h"

#include <algorithm>

namespace velmora {

void CLayerRecords::reset(const std::string& id, const CScriptBlock& block) {
  m_records[id] = Blocks{block};
}

void CLayerRecords::append(const std::string& id, const CScriptBlock& block) {
  m_records[id].push_back(block);
}

void CLayerRecords::remove(const std::string& id) {
  m_records.erase(id);
}

void CLayerRecords::removeTag(const std::string& id, const std::string& tagName) {
  auto it = m_records.find(id);
  if (it == m_records.end()) return;
  Blocks& blocks = it->second;
  blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                              [&tagName](const CScriptBlock& b) { return b.name() == tagName; }),
               blocks.end());
  if (blocks.empty()) m_records.erase(it);
}

void CLayerRecords::rename(const std::string& id, const std::string& to) {
  if (id == to) return;
  Map moved;
  const std::string prefix = id + ".";
  for (auto it = m_records.begin(); it != m_records.end();) {
    const std::string& key = it->first;
    if (key == id || key.compare(0, prefix.size(), prefix) == 0) {
      const std::string target = to + key.substr(id.size());
      for (CScriptBlock& block : it->second)
        if (block.has("id")) block.set("id", target);
      moved[target] = std::move(it->second);
      it = m_records.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& entry : moved) m_records[entry.first] = std::move(entry.second);
}

const CLayerRecords::Blocks& CLayerRecords::get(const std::string& id) const {
  static const Blocks kNone;
  auto it = m_records.find(id);
  return it != m_records.end() ? it->second : kNone;
}

}  // namespace velmora
