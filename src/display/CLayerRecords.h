// CLayerRecords: for each layer id, the tag blocks that rebuild that layer when a save
// is loaded. Ids are the dotted layer ids ("!" for the root); a block's "id" parameter
// always names the id it is kept under. The records are the layers' part of a game save.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "display/ILayerRecords.h"
#include "save/ISaveParticipant.h"
#include "script/CScriptBlock.h"

namespace velmora {

class CLayerRecords : public ILayerRecords, public ISaveParticipant {
 public:
  using Blocks = std::vector<CScriptBlock>;
  using Map = std::map<std::string, Blocks>;

  // The records of id become exactly block.
  void reset(const std::string& id, const CScriptBlock& block);
  void append(const std::string& id, const CScriptBlock& block);
  void remove(const std::string& id);
  // Drops every block named tagName from the records of id.
  void removeTag(const std::string& id, const std::string& tagName);
  // Moves the records of id and of every id below it (id + "." + rest) to to and
  // to + "." + rest, rewriting the "id" parameter of each moved block. Records already
  // kept under a target id are replaced.
  void rename(const std::string& id, const std::string& to);

  // Empty when id has no records.
  const Blocks& get(const std::string& id) const;
  const Map& all() const { return m_records; }
  // The records of id for editing in place; nullptr when id has none.
  Blocks* find(const std::string& id) {
    const auto found = m_records.find(id);
    return found == m_records.end() ? nullptr : &found->second;
  }

  // The view that the animation and pixel-edit tags write through.
  void setRecords(const std::string& id, const CScriptBlock& block) override { reset(id, block); }
  void appendRecord(const std::string& id, const CScriptBlock& block) override { append(id, block); }
  void removeRecords(const std::string& id) override { remove(id); }
  void clear() { m_records.clear(); }

  // The save chunk "layers" (version 1): every id with its blocks. Reading replaces the
  // records only when the whole chunk reads.
  std::string saveId() const override { return "layers"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer& out) const override;
  bool readSave(CSerializer& in, std::uint32_t version, std::string& error) override;

 private:
  Map m_records;
};

}  // namespace velmora
