// CSoundMemory: the sound commands a save keeps so that loading can start them again:
// the last looping music tag and, per effect channel, the last looping effect tag. An
// empty block means "nothing to restore". CVoiceRecords: the voice tags issued on the
// current text page, handed to the backlog when the page ends.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "save/ISerializable.h"
#include "script/CScriptBlock.h"

namespace velmora {

class CSoundMemory : public ISerializable {
 public:
  bool hasMusic = false;
  CScriptBlock music;
  std::map<std::string, CScriptBlock> effects;

  void clear();
  // The blocks a load runs again (with the restoring flag), music first.
  std::vector<CScriptBlock> blocksToRestore() const;

  void serialize(CSerializer& serializer) const override;
  void deserialize(CSerializer& serializer) override;
};

class CVoiceRecords {
 public:
  void append(const CScriptBlock& block) { m_page.push_back(block); }
  const std::vector<CScriptBlock>& page() const { return m_page; }
  // The page's records, leaving the next page empty.
  std::vector<CScriptBlock> takePage() {
    std::vector<CScriptBlock> page;
    page.swap(m_page);
    return page;
  }
  void clear() { m_page.clear(); }

 private:
  std::vector<CScriptBlock> m_page;
};

}  // namespace velmora
