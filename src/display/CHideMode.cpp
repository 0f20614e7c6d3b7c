// The hide mode's layer walk.
#include "display/CHideMode.h"

#include "display/CLayerSet.h"
#include "display/CVelmoraLayer.h"
#include "display/IStage.h"

namespace velmora {

// Skipped: a missing layer, a layer with no fore page, or a page already invisible. Only pages
// this call made invisible are remembered, so showAgain never shows a page the script hid itself.
void CHideMode::hide(IStage& stage, const std::set<std::string>& layerIds) {
  for (const std::string& id : layerIds) {
    const std::shared_ptr<CLayerSet> node = stage.getRoot()->findLayer(id);
    const std::shared_ptr<IDisplayObject> page = node ? node->getForePage() : nullptr;
    if (!page || !page->getVisible()) continue;
    page->setVisible(false);
    m_hidden.push_back(page);
  }
}

void CHideMode::showAgain() {
  for (const std::weak_ptr<IDisplayObject>& hidden : m_hidden) {
    // A page destroyed since hide fails to lock and is passed over; the list is emptied either
    // way.
    if (const auto page = hidden.lock()) page->setVisible(true);
  }
  m_hidden.clear();
}

}  // namespace velmora
