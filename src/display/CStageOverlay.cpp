// The picture over the stage.
#include "display/CStageOverlay.h"

#include "display/CLayer.h"
#include "display/CStage.h"

namespace velmora {

bool CStageOverlay::show(const std::string& file) {
  // Any picture already shown is removed first, so its binding is handed back before the new one
  // is taken.
  remove();
  std::shared_ptr<ISurface> surface = m_stage.getSurfaceManager().bindSurface(file);
  if (!surface) return false;
  std::shared_ptr<ILayer> picture = createImageLayer(m_stage.getRenderer());
  picture->setSurface(surface);
  m_stage.setTopObject(picture);
  m_surface = std::move(surface);
  return true;
}

void CStageOverlay::remove() {
  if (!m_surface) return;
  // The layer is detached before its surface's binding is handed back.
  m_stage.setTopObject(nullptr);
  m_stage.getSurfaceManager().unbindSurface(m_surface);
  m_surface.reset();
}

}  // namespace velmora
