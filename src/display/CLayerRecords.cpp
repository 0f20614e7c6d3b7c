// CLayerRecords: renaming collects the moved entries first so that a target inside the
// source subtree (a to a.b) never meets an entry it has just written.
#include "display/CLayerRecords.h"

#include <algorithm>

#include "save/CSerializer.h"

namespace velmora {

// Replaces whatever id held with a one-block list; appending creates the entry when id is new.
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
  // Dropping an emptied entry keeps the rule that find() returns null and get() the shared empty
  // list for an id with no blocks.
  if (blocks.empty()) m_records.erase(it);
}

void CLayerRecords::rename(const std::string& id, const std::string& to) {
  if (id == to) return;
  Map moved;
  // The dot keeps siblings out: renaming "a" to "b" over keys "a", "a.x" and "ab" moves "a" to "b"
  // and "a.x" to "b.x" but leaves "ab".
  const std::string prefix = id + ".";
  for (auto it = m_records.begin(); it != m_records.end();) {
    const std::string& key = it->first;
    if (key == id || key.compare(0, prefix.size(), prefix) == 0) {
      // The suffix keeps its leading dot, so key "a.x" with to "b" gives "b" + ".x".
      const std::string target = to + key.substr(id.size());
      for (CScriptBlock& block : it->second)
        if (block.has("id")) block.set("id", target);
      moved[target] = std::move(it->second);
      it = m_records.erase(it);
    } else {
      ++it;
    }
  }
  // Written only after the scan so that a target inside the source subtree is never visited again;
  // any record already at a target is overwritten.
  for (auto& entry : moved) m_records[entry.first] = std::move(entry.second);
}

const CLayerRecords::Blocks& CLayerRecords::get(const std::string& id) const {
  static const Blocks kNone;
  auto it = m_records.find(id);
  return it != m_records.end() ? it->second : kNone;
}

void CLayerRecords::writeSave(CSerializer& out) const {
  // Field 1 holds the count; entry i then goes in its own object field 2 + i, in map order, with
  // the id in subfield 1 and the blocks in 2.
  out.field(1);
  out.put(static_cast<std::uint32_t>(m_records.size()));
  std::uint32_t field = 2;
  for (const auto& [id, blocks] : m_records) {
    out.field(field++, true);
    out.field(1);
    out.put(id);
    out.field(2);
    out.put(blocks);
    out.endObject();
  }
}

bool CLayerRecords::readSave(CSerializer& in, std::uint32_t, std::string& error) {
  std::uint32_t count = 0;
  // select and get return true on failure, as readSave does; the live records stay untouched until
  // every entry has read.
  if (in.select(1) || in.get(count)) {
    error = "レイヤーの記録が読み込めません。";
    return true;
  }
  Map records;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string id;
    Blocks blocks;
    bool bad = in.select(2 + i, true);
    if (!bad) {
      bad = in.select(1) || in.get(id) || in.select(2) || in.get(blocks);
      in.endObject();
    }
    if (bad) {
      error = "レイヤーの記録が壊れています。";
      return true;
    }
    records[id] = std::move(blocks);
  }
  m_records = std::move(records);
  return false;
}

}  // namespace velmora
