// The remembered sound commands and their saved form: field 1 the music flag, 2 the
// music block, 3 the effect channel names, 4 the effect blocks in that order.
#include "sound/CSoundMemory.h"

#include "save/CSerializer.h"

namespace velmora {

namespace {

// The effect blocks as one saved object: field i + 1 is the i-th block.
class CBlockList : public ISerializable {
 public:
  std::vector<CScriptBlock> blocks;
  void serialize(CSerializer& serializer) const override {
    CSerializer::CFieldWriter writer(serializer);
    for (std::size_t i = 0; i < blocks.size(); ++i) writer(static_cast<std::uint32_t>(i + 1), blocks[i]);
  }
  void deserialize(CSerializer& serializer) override {
    CSerializer::CFieldReader reader(serializer);
    for (std::size_t i = 0; i < blocks.size(); ++i) reader(static_cast<std::uint32_t>(i + 1), blocks[i]);
  }
};

}  // namespace

void CSoundMemory::clear() {
  hasMusic = false;
  music = CScriptBlock();
  effects.clear();
}

std::vector<CScriptBlock> CSoundMemory::blocksToRestore() const {
  std::vector<CScriptBlock> blocks;
  if (hasMusic && !music.name().empty()) blocks.push_back(music);
  for (const auto& [channel, block] : effects)
    if (!block.name().empty()) blocks.push_back(block);
  return blocks;
}

void CSoundMemory::serialize(CSerializer& serializer) const {
  std::vector<std::string> channels;
  CBlockList list;
  for (const auto& [channel, block] : effects) {
    channels.push_back(channel);
    list.blocks.push_back(block);
  }
  CSerializer::CFieldWriter writer(serializer);
  writer(1, hasMusic);
  writer(2, music);
  writer(3, channels);
  writer(4, list);
}

void CSoundMemory::deserialize(CSerializer& serializer) {
  clear();
  std::vector<std::string> channels;
  CSerializer::CFieldReader reader(serializer);
  reader(1, hasMusic);
  reader(2, music);
  reader(3, channels);
  CBlockList list;
  list.blocks.resize(channels.size());
  reader(4, list);
  for (std::size_t i = 0; i < channels.size(); ++i) effects[channels[i]] = list.blocks[i];
}

}  // namespace velmora
