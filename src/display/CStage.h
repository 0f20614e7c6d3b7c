// CStage: owns the renderer, the surface manager, the root layer node, the transition
// layer and the side bars, computes the screen layout (game pixels to window pixels,
// with bars or cut sides) and runs the frame's logic pass and draw. It is handed plain
// settings, not the configuration store.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/CMatrix2D.h"
#include "display/CVelmoraLayer.h"
#include "display/IStage.h"
#include "render/CSurfaceManager.h"
#include "render/IGraphicsRenderer.h"

namespace velmora {

class CStage : public IStage {
 public:
  struct TSettings {
    bool forceSoftware = false;        // the "fsr" switch or "ini.ForceSoftwareRender"
    int width = 0, height = 0;         // "ini.Width", "ini.Height"; 0 takes the screen's
    bool sideCut = false;              // "ini.SideCut"
    std::size_t surfaceCacheSize = 0;  // "ini.SurfaceCacheSize"
    std::string sidePicture;           // "ini.SidePicture"
    bool powerSaving = false;          // "ini.PowerSaving" is 1
  };
  enum Transition : int { TRANSITION_NONE = 0, TRANSITION_CROSSFADE = 1, TRANSITION_RULE = 2 };

  // Chooses and initialises the renderer for window; isValid() tells whether it worked.
  CStage(const TSettings& settings, const std::shared_ptr<IRenderWindow>& window,
         CSurfaceManager::LoadFunction load);
  ~CStage() override;

  bool isValid() const { return m_valid; }
  bool isSoftwareRendering() const { return m_software; }

  // IStage
  void updateFrame() override;
  void setLayerEvents(std::function<TLayerPointer()> pointer, LayerEventSink sink) override {
    m_pointer = std::move(pointer);
    m_eventSink = std::move(sink);
  }
  void drawFrame() override;
  void windowChanged() override;
  const std::shared_ptr<CVelmoraLayer>& getRoot() const override { return m_root; }
  // What a boot starts from: a fresh root (with the old one's tween stopper) replaces the
  // layer tree, whose nodes stop their tweens and hand back their images as they go, and
  // the UI objects and message layers are dropped.
  void discardLayers();
  const std::shared_ptr<IGraphicsRenderer>& getRenderer() const override { return m_renderer; }
  CSurfaceManager& getSurfaceManager() override { return *m_surfaceManager; }
  bool captureFrame(ISurface& surface) override;
  bool loadImage(ISurface& surface, const std::string& name) override {
    return !m_load || m_load(surface, name);
  }
  int getGameWidth() const override { return m_gameWidth; }
  int getGameHeight() const override { return m_gameHeight; }
  const CMatrix2D& getScreenMatrix() const { return m_screenMatrix; }
  float getScreenScale() const { return m_scale; }
  const TPoint<float>& getScreenOffset() const { return m_offset; }
  // Pointer positions in window pixels become game pixels as (p - offset) * input scale.
  float getInputScale() const { return m_inputScale; }
  const std::shared_ptr<ILayer>& getSideLayer(int index) const { return m_sideLayers[index & 1]; }

  // Transitions: the state, the layer that shows the back page, the rule surface.
  int getTransitionState() const override { return m_transition; }
  void setTransitionState(int state) override { m_transition = state; }
  void setRuleTransition(int vague, int step) override { m_ruleVague = vague, m_ruleStep = step; }
  const std::shared_ptr<ILayer>& getTransitionLayer() const override { return m_transitionLayer; }
  const std::shared_ptr<ISurface>& getRuleSurface() const override { return m_ruleSurface; }
  void setRuleSurface(const std::shared_ptr<ISurface>& rule) override { m_ruleSurface = rule; }
  // Every back page becomes the fore page; a running transition ends.
  void commit() override;
  // Captures the last frame with the current screen offset.
  bool takeScreenshot() override;
  ISurface& getScreenshot() override { return *m_screenshot; }
  TPoint<float> getScreenshotOffset() const override { return m_screenshotOffset; }

  // Objects drawn above the layer tree, in id order.
  void setUiObject(const std::string& id, std::shared_ptr<IDisplayObject> object) override;
  void setMessageLayer(const std::string& id, std::shared_ptr<IDisplayObject> layer);
  std::shared_ptr<IDisplayObject> findMessageLayer(const std::string& id) const override;
  void setTopObject(std::shared_ptr<IDisplayObject> object) {
    m_topObject = std::move(object);
    m_fullRedraw = true;
  }
  void setVideoShowing(bool showing) { m_videoShowing = showing; }
  void requestFullRedraw() { m_fullRedraw = true; }
  int getDrawnFrames() const { return m_drawnFrames; }

 private:
  void createRenderer(const TSettings& settings, const std::shared_ptr<IRenderWindow>& window);
  void createSideBars();
  void computeScreenLayout();
  bool somethingDirty() const;
  void drawTransition();

  bool m_valid = false;
  std::function<TLayerPointer()> m_pointer;
  LayerEventSink m_eventSink;
  std::uint64_t m_logicPass = 0;
  bool m_software = false;
  std::shared_ptr<IGraphicsRenderer> m_renderer;
  std::shared_ptr<IRenderWindow> m_window;
  int m_gameWidth = 0, m_gameHeight = 0;
  bool m_sideCut = false;
  std::shared_ptr<CSurfaceManager> m_surfaceManager;
  std::shared_ptr<CVelmoraLayer> m_root;
  std::shared_ptr<ILayer> m_transitionLayer;
  std::shared_ptr<ISurface> m_transitionSurface;
  std::shared_ptr<ISurface> m_ruleSurface;
  std::shared_ptr<ILayer> m_sideLayers[2];
  std::shared_ptr<ISurface> m_barSurface;
  std::shared_ptr<ISurface> m_sidePicture;
  float m_scale = 1.0f;
  TPoint<float> m_offset;
  float m_inputScale = 1.0f;
  int m_clearCountdown = 2;
  CMatrix2D m_screenMatrix;
  CMatrix2D m_identity;
  std::map<std::string, std::shared_ptr<IDisplayObject>> m_uiObjects;
  std::map<std::string, std::shared_ptr<IDisplayObject>> m_messageLayers;
  std::shared_ptr<IDisplayObject> m_topObject;
  bool m_videoShowing = false;
  bool m_powerSaving = false;
  bool m_fullRedraw = true;
  int m_transition = TRANSITION_NONE;
  bool m_captureNeeded = true;
  int m_ruleVague = -1, m_ruleStep = 0;
  int m_drawnFrames = 0;
  CSurfaceManager::LoadFunction m_load;
  std::shared_ptr<ISurface> m_screenshot;
  TPoint<float> m_screenshotOffset;
};

}  // namespace velmora
