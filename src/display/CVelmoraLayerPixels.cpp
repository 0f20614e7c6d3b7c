// The pixel-editing entry of the layer node: finds the surfaces the node shows (its
// image, or every frame of its animation), detaches each from the surface manager so
// that the file's shared pixels stay untouched, and hands it to the pixel operations.
// A surface shown by several frames of one animation is edited once.
#include <set>

#include "display/CVelmoraLayer.h"
#include "display/IAnimationFrames.h"
#include "render/CSurfaceLock.h"
#include "render/IGraphicsRenderer.h"
#include "render/PixelOperations.h"

namespace velmora {

namespace {

constexpr const char* kNoSurface = "このレイヤーにはサーフェイスがありません。";
constexpr const char* kNotEditable = "このレイヤーはピクセル操作できません。";
constexpr const char* kFrameWithoutSurface =
    "このアニメーションレイヤーにはサーフェイスが含まれていないフレームがあります。";
constexpr const char* kFrameNotEditable =
    "このアニメーションレイヤーにはピクセル操作できないフレームがあります。";

bool isAddressable(ISurface& surface) {
  CSurfaceLock lock(surface);
  return surface.getRow(0) != nullptr;
}

// Shows replacement where layer showed original; setSurface drops the mask, which the
// edit must not, so it is put back (same size, so it is accepted again).
void replaceSurface(ILayer& layer, const std::shared_ptr<ISurface>& original,
                    const std::shared_ptr<ISurface>& replacement) {
  if (replacement == original || layer.getSurface() != original) return;
  const std::shared_ptr<ISurface> mask = layer.getMask();
  layer.setSurface(replacement);
  if (mask) layer.setMask(mask);
}

}  // namespace

std::string CVelmoraLayer::editPixels(const TagParameters& parameters, CSurfaceManager& surfaces) {
  if (auto animation = std::dynamic_pointer_cast<IAnimationFrames>(getForePage()))
    return editFramePixels(*animation, parameters, surfaces);
  const std::shared_ptr<ISurface> surface = getSurface();
  if (!surface) return kNoSurface;
  if (!isAddressable(*surface) || !getRenderer()) return kNotEditable;
  const std::shared_ptr<ISurface> detached = detachSurface(surface, surfaces, *getRenderer());
  if (!detached) return kNotEditable;
  forEachContent([&](ILayer& content) { replaceSurface(content, surface, detached); });
  const std::string error = applyPixelOperation(*detached, parameters, surfaces);
  markDirty(DIRTY_CONTENT);
  return error;
}

std::string CVelmoraLayer::editFramePixels(const IAnimationFrames& animation, const TagParameters& parameters,
                                           CSurfaceManager& surfaces) {
  std::set<const ISurface*> edited;
  std::string error;
  for (const auto& entry : animation.getFrames()) {
    if (!entry.second) continue;  // the end mark
    const auto frame = std::dynamic_pointer_cast<ILayer>(entry.second);
    const std::shared_ptr<ISurface> surface = frame ? frame->getSurface() : nullptr;
    if (!surface) {
      error = kFrameWithoutSurface;
      break;
    }
    if (edited.count(surface.get())) continue;
    if (!isAddressable(*surface) || !getRenderer()) {
      error = kFrameNotEditable;
      break;
    }
    const std::shared_ptr<ISurface> detached = detachSurface(surface, surfaces, *getRenderer());
    if (!detached) {
      error = kFrameNotEditable;
      break;
    }
    replaceSurface(*frame, surface, detached);
    edited.insert(detached.get());
    error = applyPixelOperation(*detached, parameters, surfaces);
    frame->markDirty(DIRTY_CONTENT);
    if (!error.empty()) break;
  }
  markDirty(DIRTY_CONTENT);
  return error;
}

}  // namespace velmora
