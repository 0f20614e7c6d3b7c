// CSaveChunks: the game's save state gathered from registered participants, one
// versioned chunk each. The image begins with a signature and the format version; each
// chunk is a nested object holding its id, its version and the participant's data.
// Reading skips, with a log line each, chunks whose id no participant has and chunks
// written by a newer version of their participant, and reads every other chunk.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "save/CSerializer.h"
#include "save/ISaveParticipant.h"

namespace velmora {

class CSaveChunks {
 public:
  using Log = std::function<void(const std::string& line)>;

  // Participants are not owned. A second participant with a taken id is refused (false).
  bool add(ISaveParticipant* participant);
  CSerializer::Image write() const;
  // Whether the image begins as a save state of this format (what read checks first).
  static bool isSaveState(const CSerializer::Image& image);
  // True when the image is no save state at all (nothing is read then).
  bool read(const CSerializer::Image& image, const Log& log) const;
  // Every participant's afterLoad, in registration order.
  void afterLoad() const {
    for (ISaveParticipant* participant : m_participants) participant->afterLoad();
  }

 private:
  ISaveParticipant* find(const std::string& id) const;
  void readChunk(CSerializer& in, const Log& log) const;

  std::vector<ISaveParticipant*> m_participants;
};

}  // namespace velmora
