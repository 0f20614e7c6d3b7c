// Fuzz target: the save reader: the container (header, version, inflate to exactly the
// announced size) and then the chunks a game load reads: the variables' map, the layer
// records and the engine's script positions and settings. Reading must never go out of
// bounds, allocate more than the input justifies, or crash on what it gets.
#include <cstddef>
#include <cstdint>

#include "display/CLayerRecords.h"
#include "engine/CEngineSaveChunk.h"
#include "save/CSaveChunks.h"
#include "save/CSaveFile.h"

namespace {

using namespace velmora;

// The engine's chunk, read as a load reads it but without an engine to apply it to.
class CPositions : public ISaveParticipant {
 public:
  std::string saveId() const override { return "engine"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer&) const override {}
  bool readSave(CSerializer& in, std::uint32_t, std::string&) override {
    CEngineSaveChunk::TState state;
    return CEngineSaveChunk::readState(in, state);
  }
};

class CVariables : public ISaveParticipant {
 public:
  std::string saveId() const override { return "variables"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer&) const override {}
  bool readSave(CSerializer& in, std::uint32_t, std::string&) override {
    std::map<std::string, std::string> values;
    return in.select(1) || in.get(values);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSerializer::Image image;
  std::string error;
  // Inputs that are not containers are read as bare images too, so the chunk readers
  // get fuzzed directly.
  if (CSaveFile::decode(data, size, CSaveFile::TYPE_GAME, image, error))
    image = std::make_shared<CMemory>(data, static_cast<int>(size));
  CLayerRecords records;
  CPositions positions;
  CVariables variables;
  CSaveChunks chunks;
  chunks.add(&variables);
  chunks.add(&records);
  chunks.add(&positions);
  chunks.read(image, [](const std::string&) {});
  return 0;
}
