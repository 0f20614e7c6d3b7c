// CStageOverlay: one picture drawn over everything on the stage (the avoid mode's
// picture). While shown it holds one binding of its surface in the stage's surface
// manager, handed back when it is removed; removing it when none is shown does nothing.
#pragma once

#include <memory>
#include <string>

namespace velmora {

class CStage;
class ISurface;

class CStageOverlay {
 public:
  explicit CStageOverlay(CStage& stage) : m_stage(stage) {}
  ~CStageOverlay() { remove(); }
  CStageOverlay(const CStageOverlay&) = delete;
  CStageOverlay& operator=(const CStageOverlay&) = delete;

  // Shows the picture file over the stage; false (nothing shown) when it cannot be loaded.
  bool show(const std::string& file);
  void remove();
  bool showing() const { return m_surface != nullptr; }

 private:
  CStage& m_stage;
  std::shared_ptr<ISurface> m_surface;
};

}  // namespace velmora
