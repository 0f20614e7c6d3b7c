// CVelmoraVariables: the engine's variable store. Reads look in the top local frame
// (pushed by calls and macros) before the main map; writes always go to the main map.
// Names carry their scope: "g." global, "s." system, "t." temporary, none for game
// state. Changing a "g." variable marks the global data dirty.
#pragma once

#include <memory>
#include <vector>

#include "script/CCompute.h"

namespace velmora {

class CVelmoraVariables : public CCompute {
 public:
  explicit CVelmoraVariables(int charset);

  CVariant* find(const std::string& name) override;
  int getInt(const std::string& name) override;
  std::string getString(const std::string& name) override;
  // An unchanged value is not written again (and does not mark the global data dirty).
  void setInt(const std::string& name, int value) override;
  void setString(const std::string& name, const std::string& value) override;
  // A non-empty name as in CVariables; "" erases everything but the "s." variables.
  void erase(const std::string& name) override;
  // Erases the game and temporary variables: everything but "g." and "s.".
  void eraseGameState();

  // Local frames: one per call level. The top frame is a plain map.
  void pushFrame();
  // Returns true when there was no frame to pop.
  bool popFrame();
  CVariables* topFrame() { return m_frames.empty() ? nullptr : m_frames.back().get(); }
  std::size_t frameCount() const { return m_frames.size(); }
  const std::vector<std::unique_ptr<CVariables>>& frames() const { return m_frames; }
  void clearFrames() { m_frames.clear(); }

  bool isGlobalDirty() const { return m_globalDirty; }
  void setGlobalDirty(bool dirty) { m_globalDirty = dirty; }

 private:
  void noteWrite(const std::string& name);

  std::vector<std::unique_ptr<CVariables>> m_frames;
  bool m_globalDirty = false;
};

}  // namespace velmora
