// CStage: renderer choice, screen layout, and the frame's logic pass and draw.
#include "display/CStage.h"

#include <cmath>

#include "display/CLayer.h"
#include "render/CSurface.h"
#include "render/RendererTable.h"

namespace velmora {

CStage::CStage(const TSettings& settings, const std::shared_ptr<IRenderWindow>& window,
               CSurfaceManager::LoadFunction load)
    : m_window(window),
      m_sideCut(settings.sideCut),
      m_powerSaving(settings.powerSaving),
      m_load(load),
      m_screenshot(std::make_shared<CSurface>()) {
  createRenderer(settings, window);
  // A configured size of 0 or less falls back to the renderer's screen size, so the game then
  // fills the window at scale 1.
  m_gameWidth = settings.width > 0 ? settings.width : m_renderer->getScreenWidth();
  m_gameHeight = settings.height > 0 ? settings.height : m_renderer->getScreenHeight();

  // Layer nodes hand their surfaces back through a weak pointer, so the root does not keep the
  // manager alive, and a release after the manager is gone does nothing.
  m_surfaceManager = std::make_shared<CSurfaceManager>(m_renderer, load, settings.surfaceCacheSize);
  std::weak_ptr<CSurfaceManager> manager = m_surfaceManager;
  m_root = std::make_shared<CVelmoraLayer>(m_renderer, [manager](const std::shared_ptr<ISurface>& surface) {
    if (auto owner = manager.lock()) owner->unbindSurface(surface);
  });
  m_transitionLayer = createImageLayer(m_renderer);
  m_transitionSurface = m_renderer->createSurface();
  // createPixels reports failure with true; if the game-sized transition surface cannot be made,
  // the stage is marked invalid and drawFrame draws nothing.
  if (m_transitionSurface->createPixels(m_gameWidth, m_gameHeight, ISurface::FORMAT_RGB, 1)) m_valid = false;
  m_transitionLayer->setSurface(m_transitionSurface);
  m_ruleSurface = m_renderer->createSurface();
  createSideBars();
  if (!settings.sidePicture.empty() && load) {
    auto picture = std::make_shared<CSurface>();
    if (!load(*picture, settings.sidePicture)) m_sidePicture = picture;
  }
  computeScreenLayout();
}

CStage::~CStage() {
  // Layers hand their surfaces back to the manager, so they go first.
  m_root.reset();
  m_uiObjects.clear();
  m_messageLayers.clear();
  m_topObject.reset();
}

void CStage::discardLayers() {
  // The fresh root keeps the old root's releaser and tween stopper, so surfaces it hands back
  // still reach the same manager; the whole picture changes, so a capture and a full redraw are
  // forced.
  auto fresh = std::make_shared<CVelmoraLayer>(m_renderer, m_root->getReleaser());
  fresh->setTweenStopper(m_root->getTweenStopper());
  m_root = std::move(fresh);
  m_uiObjects.clear();
  m_messageLayers.clear();
  m_captureNeeded = true;
  m_fullRedraw = true;
}

void CStage::createRenderer(const TSettings& settings, const std::shared_ptr<IRenderWindow>& window) {
  TChosenRenderer chosen = chooseRenderer(window, settings.forceSoftware);
  m_valid = chosen.valid;
  m_software = chosen.software;
  m_renderer = std::move(chosen.renderer);
}

void CStage::createSideBars() {
  m_barSurface = m_renderer->createSurface();
  for (auto& layer : m_sideLayers) {
    layer = createImageLayer(m_renderer);
    layer->setSurface(m_barSurface);
    layer->setVisible(false);
  }
}

void CStage::computeScreenLayout() {
  // Example without side cut: a 1280x800 window and an 800x600 game give sx 1.6 and sy about
  // 1.333; t is sy, the game is drawn 1066.7 wide at offset x 106.7, and bars 107 wide fill the
  // left and right.
  const int W = m_renderer->getScreenWidth(), H = m_renderer->getScreenHeight();
  const float sx = float(W) / float(std::max(1, m_gameWidth));
  const float sy = float(H) / float(std::max(1, m_gameHeight));
  m_screenMatrix = CMatrix2D();
  m_scale = 1.0f;
  m_offset = TPoint<float>(0, 0);
  m_inputScale = 1.0f;
  for (auto& layer : m_sideLayers) layer->setVisible(false);
  if (sx == 1.0f && sy == 1.0f) return;

  // Side cut takes the larger scale, so the game covers the window and overflows on one axis,
  // where the offset goes negative: 800x600 in 1280x800 gives t 1.6 and offset y -80.
  const float t = m_sideCut ? std::max(sx, sy) : std::min(sx, sy);
  if (sx == sy) {
    m_offset = TPoint<float>(0, 0);
  } else if (t == sx) {
    m_offset = TPoint<float>(0, (float(H) - float(m_gameHeight) * sx) * 0.5f);
  } else {
    m_offset = TPoint<float>((float(W) - float(m_gameWidth) * sy) * 0.5f, 0);
  }
  m_scale = t;
  m_screenMatrix.translate(m_offset.x, m_offset.y);
  m_screenMatrix.scale(t, t);
  m_inputScale = 1.0f / t;
  if (m_sideCut || sx == sy) return;

  const bool barsAboveBelow = t == sx;
  const int barWidth = barsAboveBelow ? W : int(std::floor(m_offset.x + 0.5f));
  const int barHeight = barsAboveBelow ? int(std::floor(m_offset.y + 0.5f)) : H;
  if (barWidth <= 0 || barHeight <= 0) return;
  if (m_barSurface->createPixels(barWidth, barHeight, ISurface::FORMAT_RGB, 0)) return;
  m_barSurface->fill(0xFF000000u);
  // The picture is tiled from the top-left by taking rows and columns modulo its size. The copy
  // reads four bytes per pixel and forces alpha to 255, and grey pictures are left out, so the
  // bars keep the black fill.
  if (m_sidePicture && m_sidePicture->getWidth() > 0 && m_sidePicture->getHeight() > 0 &&
      m_sidePicture->getFormat() != ISurface::FORMAT_GREY) {
    for (int y = 0; y < barHeight; ++y) {
      auto* out = reinterpret_cast<std::uint8_t*>(m_barSurface->getRow(y));
      const std::uint8_t* in = m_sidePicture->getRow(y % m_sidePicture->getHeight());
      for (int x = 0; x < barWidth; ++x) {
        const int sxp = x % m_sidePicture->getWidth();
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = in[sxp * 4 + c];
        out[x * 4 + 3] = 255;
      }
    }
  }
  m_sideLayers[0]->setX(0);
  m_sideLayers[0]->setY(0);
  // The second bar sits against the far edge: at y H - barHeight when the bars are above and
  // below, and at x W - barWidth when they are at the sides.
  m_sideLayers[1]->setX(barsAboveBelow ? 0.0f : float(W - barWidth));
  m_sideLayers[1]->setY(barsAboveBelow ? float(H - barHeight) : 0.0f);
  for (auto& layer : m_sideLayers) {
    layer->markDirty(DIRTY_CONTENT);
    layer->setVisible(true);
  }
}

void CStage::windowChanged() {
  // The software renderer takes the new client size; the loader thread keeps running.
  if (m_window && !m_renderer->initialize(m_window)) m_valid = true;
  if (m_transition != TRANSITION_NONE) m_captureNeeded = true;
  m_clearCountdown = 2;
  m_fullRedraw = true;
  computeScreenLayout();
}

void CStage::updateFrame() {
  if (m_transition != TRANSITION_NONE) return;
  const TLayerPointer pointer = m_pointer ? m_pointer() : TLayerPointer();
  std::unique_ptr<CLayerEventScope> scope;
  if (m_eventSink)
    scope = std::make_unique<CLayerEventScope>(pointer, m_eventSink, ++m_logicPass, m_screenMatrix);
  m_root->updateTree(m_screenMatrix, 1.0f);
  for (const auto& entry : m_uiObjects) entry.second->updateTree(m_screenMatrix, 1.0f);
  for (const auto& entry : m_messageLayers) entry.second->updateTree(m_screenMatrix, 1.0f);
}

bool CStage::somethingDirty() const {
  // A running transition redraws every frame. Otherwise the root counts together with its
  // descendants, while UI objects and message layers count only by their own dirty bits.
  if (m_transition != TRANSITION_NONE) return true;
  if (m_root->getDirty() != 0 || m_root->hasDirtyDescendant(false)) return true;
  for (const auto& entry : m_uiObjects)
    if (entry.second->getDirty() != 0) return true;
  for (const auto& entry : m_messageLayers)
    if (entry.second->getDirty() != 0) return true;
  return false;
}

void CStage::drawTransition() {
  const bool backDirty =
      m_root->hasBackPage() ? m_root->getBackPage()->getDirty() != 0 : m_root->getDirty() != 0;
  // The back page is captured only when a capture was requested or when the back page or something
  // below it changed; otherwise the last capture is reused.
  if (m_captureNeeded || backDirty || m_root->hasDirtyDescendant(true)) {
    m_renderer->setRenderTarget(m_transitionSurface);
    m_renderer->setPendingClear(1);
    m_root->drawBackPage(m_identity, 1.0f);
    if (m_renderer->getPendingClear() == 1) m_transitionSurface->clear();
    m_renderer->setPendingClear(0);
    m_renderer->setRenderTarget(nullptr);
    m_transitionLayer->markDirty(DIRTY_CONTENT);
    m_captureNeeded = false;
  }
  m_root->clearConsumedDirty();
  if (m_transition == TRANSITION_RULE) {
    m_transitionLayer->setMask(m_ruleSurface);
    m_transitionLayer->setMaskTransition(m_ruleVague, m_ruleStep);
  }
  m_transitionLayer->drawTree(m_screenMatrix, 1.0f);
  m_transitionLayer->clearConsumedDirty();
}

void CStage::drawFrame() {
  if (m_videoShowing || !m_valid) return;
  // A frame in which nothing changed would draw and present the same picture again:
  // the frame buffer and the window keep the last one, so an idle game costs nothing.
  if (!m_fullRedraw && !somethingDirty()) return;
  m_fullRedraw = false;
  // When beginFrame returns true, the layout is recomputed before anything is drawn with the old
  // matrix.
  if (m_renderer->beginFrame()) computeScreenLayout();
  // The buffer is cleared while the countdown runs, and on every frame in which the root has no
  // fore children.
  if (m_clearCountdown > 0 || m_root->getForeChildren().empty()) {
    if (m_clearCountdown > 0) --m_clearCountdown;
    m_renderer->clear();
  }
  m_root->drawTree(m_screenMatrix, 1.0f);
  // drawTransition clears the root's dirty bits itself, after it has read them to decide on a
  // capture.
  if (m_transition != TRANSITION_NONE)
    drawTransition();
  else
    m_root->clearConsumedDirty();
  for (const auto& entry : m_uiObjects) {
    entry.second->drawTree(m_screenMatrix, 1.0f);
    entry.second->clearConsumedDirty();
  }
  for (const auto& entry : m_messageLayers) {
    entry.second->drawTree(m_screenMatrix, 1.0f);
    entry.second->clearConsumedDirty();
  }
  if (m_topObject) m_topObject->drawTree(m_screenMatrix, 1.0f);
  for (auto& layer : m_sideLayers) {
    layer->drawTree(m_identity, 1.0f);
    layer->clearConsumedDirty();
  }
  m_renderer->endFrame();
  ++m_drawnFrames;
}

void CStage::commit() {
  // Ending a rule transition takes the mask off the transition layer and sets its vague back to
  // -1.
  if (m_transition == TRANSITION_RULE) {
    m_transitionLayer->setMask(nullptr);
    m_transitionLayer->setMaskTransition(-1, 0);
  }
  m_transition = TRANSITION_NONE;
  m_captureNeeded = true;
  m_root->commit();
  m_fullRedraw = true;
}

void CStage::setUiObject(const std::string& id, std::shared_ptr<IDisplayObject> object) {
  if (object)
    m_uiObjects[id] = std::move(object);
  else
    m_uiObjects.erase(id);
  // Objects drawn outside the layer tree carry no dirty bit of the tree.
  m_fullRedraw = true;
}

void CStage::setMessageLayer(const std::string& id, std::shared_ptr<IDisplayObject> layer) {
  if (layer)
    m_messageLayers[id] = std::move(layer);
  else
    m_messageLayers.erase(id);
  m_fullRedraw = true;
}

std::shared_ptr<IDisplayObject> CStage::findMessageLayer(const std::string& id) const {
  const auto found = m_messageLayers.find(id);
  return found == m_messageLayers.end() ? nullptr : found->second;
}

bool CStage::takeScreenshot() {
  // The offset is stored with the capture, so savess can crop away the bars even if the layout
  // changes later.
  m_screenshotOffset = m_offset;
  return captureFrame(*m_screenshot);
}

bool CStage::captureFrame(ISurface& surface) {
  // A true result means failure: either the stage is invalid, or the capture's size differs from
  // the screen's.
  if (!m_valid) return true;
  m_renderer->captureScreen(surface);
  return surface.getWidth() != m_renderer->getScreenWidth() ||
         surface.getHeight() != m_renderer->getScreenHeight();
}

}  // namespace velmora
