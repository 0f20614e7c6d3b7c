// ISaveParticipant: a unit whose state belongs in a game save. Each writes one chunk
// under its own id with its own format version; a reader gets the version the chunk
// was written with (never newer than its own) and reads whatever that version held.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class CSerializer;

class ISaveParticipant {
 public:
  virtual ~ISaveParticipant() = default;
  // A short stable name ("variables", "layers"...).
  virtual std::string saveId() const = 0;
  virtual std::uint32_t saveVersion() const = 0;
  // Writes into the chunk's own object of out.
  virtual void writeSave(CSerializer& out) const = 0;
  // Reads the chunk written with version; true on failure, with the reason in error
  // (the state is then as the unit left it: valid, perhaps partly loaded).
  virtual bool readSave(CSerializer& in, std::uint32_t version, std::string& error) = 0;
  // Called once a load has read every chunk and rebuilt the layers, in registration
  // order: a unit that rebuilds from what it read (sounds started again) does it here.
  virtual void afterLoad() {}
};

}  // namespace velmora
