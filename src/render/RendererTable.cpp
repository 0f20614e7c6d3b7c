// The renderer table and the choice of a renderer for a window.
#include "render/RendererTable.h"

#include "render/CGdiRenderer.h"

namespace velmora {

const std::vector<TRendererEntry>& rendererTable() {
  // Built once, on the first call, and shared by every later call; its single entry is the
  // software renderer.
  static const std::vector<TRendererEntry> table = {
      {"software", true, [] { return std::shared_ptr<IGraphicsRenderer>(CGdiRenderer::create()); }},
  };
  return table;
}

TChosenRenderer chooseRenderer(const std::shared_ptr<IRenderWindow>& window, bool forceSoftware,
                               const std::vector<TRendererEntry>& table) {
  TChosenRenderer chosen;
  for (const TRendererEntry& entry : table) {
    if (forceSoftware && !entry.software) continue;
    // An entry without a create function is skipped like one whose create returns empty.
    std::shared_ptr<IGraphicsRenderer> renderer = entry.create ? entry.create() : nullptr;
    if (!renderer) continue;
    chosen.renderer = renderer;
    chosen.software = entry.software;
    // initialize reports failure as true; a renderer that fails stays in chosen only until a later
    // entry replaces it.
    chosen.valid = !renderer->initialize(window);
    if (chosen.valid) break;
  }
  return chosen;
}

}  // namespace velmora
