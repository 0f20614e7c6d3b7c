// CVelmoraLayer: the layer node used in the scene tree. It adds the node-level alpha
// factor, the direct-edit mode, the ids of tweens running on it, per-page drag
// suspension, and on destruction hands its images back to whoever bound them.
#pragma once

#include <functional>
#include <map>
#include <set>

#include "display/CLayerSet.h"

namespace velmora {

class CSurfaceManager;
class IAnimationFrames;

class CVelmoraLayer : public CLayerSet {
 public:
  // Returns a surface that the layer no longer shows (to the surface manager).
  using SurfaceReleaser = std::function<void(const std::shared_ptr<ISurface>&)>;

  explicit CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, SurfaceReleaser releaser = {});
  CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<IDisplayObject> object,
                SurfaceReleaser releaser = {});
  CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<ILayer> image,
                SurfaceReleaser releaser = {});
  ~CVelmoraLayer() override;
  const SurfaceReleaser& getReleaser() const { return m_releaser; }

  std::shared_ptr<IDisplayObject> getBackPage() override;

  // Every node below path (or below this node for an empty path) into map, keyed by
  // prefix + dotted id.
  void collectLayers(const std::string& path, std::map<std::string, std::shared_ptr<CLayerSet>>& map,
                     const std::string& prefix) const;
  // Applies the display property parameters of a tag to the back page.
  void applyProperties(const TagParameters& parameters);

  float getAlphaFactor() const { return m_alphaFactor; }
  void setAlphaFactor(float factor) { m_alphaFactor = factor; }
  bool getDirectEdit() const { return m_directEdit; }
  void setDirectEdit(bool directEdit) { m_directEdit = directEdit; }

  // Tween bookkeeping; the tween registry owns the tweens themselves.
  void addTween(int id) { m_tweens.insert(id); }
  void removeTween(int id) { m_tweens.erase(id); }
  const std::set<int>& getTweens() const { return m_tweens; }
  // Called with each tween id when the node stops its tweens (also on destruction).
  void setTweenStopper(std::function<void(int)> stopper) { m_tweenStopper = std::move(stopper); }
  const std::function<void(int)>& getTweenStopper() const { return m_tweenStopper; }
  void stopTweens();

  // Rewrites the pixels of the node's image, or of every frame of its animation, with
  // the "lyedit" parameters (see applyPixelOperation); the edited surfaces are detached
  // from surfaces first. Returns the error text, empty on success.
  std::string editPixels(const TagParameters& parameters, CSurfaceManager& surfaces);

  void suspendDrag(bool back, bool suspended) { m_dragSuspended[back ? 1 : 0] = suspended; }
  bool isDragSuspended(bool back) const { return m_dragSuspended[back ? 1 : 0]; }

 protected:
  std::shared_ptr<CLayerSet> createGroupLike() const override;

 private:
  void releasePageImages(int page);
  void releaseAnimationFrames();
  std::string editFramePixels(const IAnimationFrames& animation, const TagParameters& parameters,
                              CSurfaceManager& surfaces);

  float m_alphaFactor = 1.0f;
  bool m_directEdit = false;
  std::set<int> m_tweens;
  std::function<void(int)> m_tweenStopper;
  bool m_dragSuspended[2] = {false, false};
  SurfaceReleaser m_releaser;
};

}  // namespace velmora
