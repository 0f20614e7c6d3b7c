// CVelmoraLayer: node-level additions to the layer tree node.
#include "display/CVelmoraLayer.h"

#include "display/CAnimationLayer.h"

namespace velmora {

CVelmoraLayer::CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, SurfaceReleaser releaser)
    : CLayerSet(std::move(renderer)), m_releaser(std::move(releaser)) {}

CVelmoraLayer::CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer,
                             std::shared_ptr<IDisplayObject> object, SurfaceReleaser releaser)
    : CLayerSet(std::move(renderer), std::move(object)), m_releaser(std::move(releaser)) {}

CVelmoraLayer::CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<ILayer> image,
                             SurfaceReleaser releaser)
    : CLayerSet(std::move(renderer), std::move(image)), m_releaser(std::move(releaser)) {}

// Tweens are stopped before any image is released. The back page is released only when its index
// differs from the fore page's, so a shared page is not handed back twice.
CVelmoraLayer::~CVelmoraLayer() {
  stopTweens();
  releaseAnimationFrames();
  releasePageImages(forePageIndex());
  if (backPageIndex() != forePageIndex()) releasePageImages(backPageIndex());
}

// Only image nodes release; the surface and the mask each go to the releaser separately.
void CVelmoraLayer::releasePageImages(int page) {
  if (!m_releaser || getKind() != KIND_IMAGE) return;
  const std::shared_ptr<ILayer> content = getContent(page);
  if (!content) return;
  if (auto surface = content->getSurface()) m_releaser(surface);
  if (auto mask = content->getMask()) m_releaser(mask);
}

void CVelmoraLayer::releaseAnimationFrames() {
  if (!m_releaser || getKind() != KIND_OBJECT) return;
  // Both pages may share frame objects; each frame's bindings go back once.
  std::set<IDisplayObject*> released;
  const auto releasePage = [&](const std::shared_ptr<IDisplayObject>& page) {
    auto animation = std::dynamic_pointer_cast<CAnimationLayer>(page);
    if (!animation) return;
    for (const auto& entry : animation->getFrames()) {
      auto frame = std::dynamic_pointer_cast<ILayer>(entry.second);
      // Frames that are not ILayer are skipped, and a frame already in the set is not released
      // again.
      if (!frame || !released.insert(entry.second.get()).second) continue;
      if (auto surface = frame->getSurface()) m_releaser(surface);
      if (auto mask = frame->getMask()) m_releaser(mask);
    }
  };
  releasePage(getForePage());
  // The qualified call bypasses the direct-edit redirect, so the real back page is reached and not
  // the fore page a second time.
  if (hasBackPage()) releasePage(CLayerSet::getBackPage());
}

std::shared_ptr<CLayerSet> CVelmoraLayer::createGroupLike() const {
  // A group made from this node shares its renderer and releaser, so its children hand their
  // images back the same way.
  return std::make_shared<CVelmoraLayer>(getRenderer(), m_releaser);
}

std::shared_ptr<IDisplayObject> CVelmoraLayer::getBackPage() {
  // In direct-edit mode, edits meant for the back page land on the fore page at once.
  if (m_directEdit) return getForePage();
  return CLayerSet::getBackPage();
}

void CVelmoraLayer::stopTweens() {
  // The ids are taken out and the member is cleared before any stopper runs, so a stopper that
  // calls removeTween or addTween on this node never changes the set being walked. clear() is
  // needed because a moved-from set is left in an unspecified state.
  const std::set<int> tweens = std::move(m_tweens);
  m_tweens.clear();
  if (m_tweenStopper)
    for (int id : tweens) m_tweenStopper(id);
}

void CVelmoraLayer::collectLayers(const std::string& path,
                                  std::map<std::string, std::shared_ptr<CLayerSet>>& map,
                                  const std::string& prefix) const {
  // With a path, the named node is stored under the bare path, and a group's descendants are
  // stored under "path.": path "a" with child "b" gives "a" and "a.b". An unknown path leaves map
  // unchanged.
  if (!path.empty()) {
    auto node = findLayer(path);
    if (!node) return;
    map[path] = node;
    if (auto group = std::dynamic_pointer_cast<CVelmoraLayer>(node); group && group->getKind() == KIND_GROUP)
      group->collectLayers("", map, path + ".");
    return;
  }
  // Existing keys are overwritten, and groups recurse with their id added to the prefix.
  for (const auto& entry : getBackChildren()) {
    map[prefix + entry.first] = entry.second;
    auto group = std::dynamic_pointer_cast<CVelmoraLayer>(entry.second);
    if (group && group->getKind() == KIND_GROUP) group->collectLayers("", map, prefix + entry.first + ".");
  }
}

void CVelmoraLayer::applyProperties(const TagParameters& parameters) {
  // In direct-edit mode this is the fore page.
  auto page = getBackPage();
  applyDisplayProperties(*page, parameters);
}

}  // namespace velmora
