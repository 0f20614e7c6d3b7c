// The main window: event handling, frames, the keep-alive frame and the destroy path.
#include "shell/CMainWindow.h"

#include "platform/Clock.h"
#include "platform/NativeWindow.h"
#include "platform/ShutdownSignals.h"
#include "platform/VirtualKeys.h"
#include "shell/CDynamicVariables.h"

namespace velmora {

namespace {
std::shared_ptr<CFps> makePacer(const CMainWindow::Options& options, const int* frameCounter) {
  if (!options.headless) return std::make_shared<CFps>(60);
  // Headless runs use a fixed clock and never sleep.
  CFps::Clock clock{[frameCounter] { return CMainWindow::headlessFrameTime(*frameCounter); },
                    [](std::uint32_t) {}};
  auto fps = std::make_shared<CFps>(60, clock);
  fps->setNoPacing(true);
  return fps;
}

platform::WindowStyle configuredStyle() {
  auto& config = CDynamicVariables::instance();
  platform::WindowStyle style;
  style.frameless = config.getBool("ini.Frameless");
  style.resizable = !style.frameless && config.getBool("ini.Resizable");
  return style;
}

const char* kDesktopTooSmall = "デスクトップ解像度が不足しているため起動できません。";
}  // namespace

CMainWindow::CMainWindow(EngineFactory factory, Options options)
    : CGameApplication(makePacer(options, &m_framesRun)), m_factory(std::move(factory)), m_options(options) {}

CMainWindow::~CMainWindow() {
  // The engine goes first: it may still talk to the window while it shuts down.
  m_engine.reset();
  destroyWindow();
}

CMainWindow::CreateResult CMainWindow::createFromConfiguration() {
  auto& config = CDynamicVariables::instance();
  const int width = config.getInt("ini.Width");
  const int height = config.getInt("ini.Height");
  platform::WindowStyle style = configuredStyle();
  style.hidden = m_options.headless;
  if (width <= 0 || height <= 0) return CreateResult::WINDOW_FAILED;
  if (create(kCentered, kCentered, width, height, "", style)) return CreateResult::WINDOW_FAILED;
  setFixedAspect(config.getBool("ini.FixedAspectRatio"));
  m_screenSaver = config.getBool("ini.ScreenSaver");
  m_engine = m_factory(*this);
  if (!m_engine) return CreateResult::BOOT_FAILED;
  if (m_engine->usesSoftwareRenderer()) {
    if (this->width() != width || this->height() != height) {
      platform::NativeWindow::showMessageBox("", kDesktopTooSmall, false);
      return CreateResult::BOOT_FAILED;
    }
    // The software renderer cannot scale: no sizing border, no maximise box.
    style.resizable = false;
    resize(kCentered, kCentered, width, height, style);
  }
  native().setLiveResizeCallback([this] { keepAliveFrame(); });
  return m_engine->boot() ? CreateResult::BOOT_FAILED : CreateResult::OK;
}

bool CMainWindow::handleEvents() {
  Event event;
  while (!m_quit && native().pollEvent(event)) dispatch(event);
  // A shutdown signal or a lost display ends the game like a destroyed window: the
  // state is kept and the run ends in order. The script is not asked: the user or the
  // desktop has already decided.
  if (!m_quit && (platform::shutdownSignal() != 0 || platform::NativeWindow::displayLost()))
    m_destroyPosted = true;
  if (m_destroyPosted && !m_quit) destroyFromWindow();
  if (m_options.frameLimit > 0 && m_framesRun >= m_options.frameLimit) m_quit = true;
  return !m_quit;
}

void CMainWindow::updateFrame() {
  if (!m_engine) return;
  m_engine->update(fps().frameTime());
  ++m_framesRun;
  if (m_engine->exitRequested()) {
    m_exitedByScript = true;
    m_destroyPosted = true;
  }
  if (!m_options.headless) fps().setNoPacing(m_engine->wantsNoPacing());
}

void CMainWindow::drawFrame() {
  if (m_engine) m_engine->drawFrame();
}

void CMainWindow::destroyFromWindow() {
  // A destroy that does not come from the script's exit keeps the game's state.
  if (m_engine && !m_exitedByScript) m_engine->requestAutosave();
  m_quit = true;
}

void CMainWindow::keepAliveFrame() {
  // Re-entrant calls (a resize reported while drawing) are dropped.
  if (!m_engine || m_inKeepAlive) return;
  m_inKeepAlive = true;
  fps().pace();
  m_engine->modalFrame(fps().frameTime());
  if (!fps().skipDraw()) m_engine->drawFrame();
  m_inKeepAlive = false;
}

bool CMainWindow::handleSystemKey(const Event& event) {
  if (event.virtualKey == vk::RETURN) {
    if (event.repeat) return true;
    if (!m_engine->windowButton(IWindowEngine::BUTTON_MAXIMIZE)) {
      m_switching = true;
      m_engine->switchScreenMode(false);
      m_switching = false;
    }
    return true;
  }
  if (event.virtualKey == vk::F4) {
    if (!m_engine->windowButton(IWindowEngine::BUTTON_CLOSE)) m_destroyPosted = true;
    return true;
  }
  return false;
}

bool CMainWindow::windowProc(const Event& event) {
  CGameWindow::windowProc(event);
  if (!m_engine) {
    if (event.type == Event::QUIT || event.type == Event::CLOSE) m_destroyPosted = true;
    return true;
  }
  switch (event.type) {
    case Event::QUIT:
    case Event::CLOSE:
      if (!m_engine->windowButton(IWindowEngine::BUTTON_CLOSE)) m_destroyPosted = true;
      return false;
    case Event::MINIMIZED:
      // The window system has minimised already; a handler that takes the button keeps it up.
      if (m_engine->windowButton(IWindowEngine::BUTTON_MINIMIZE)) native().restore();
      return false;
    case Event::MAXIMIZED:
      if (m_engine->windowButton(IWindowEngine::BUTTON_MAXIMIZE))
        native().restore();
      else
        m_engine->switchScreenMode(true);
      return false;
    case Event::RESIZED:
      if (!m_switching && !m_inKeepAlive) m_engine->windowResized();
      return false;
    case Event::EXPOSED:
      m_engine->windowExposed();
      return false;
    case Event::KEY_DOWN:
      if (m_screenSaver) m_destroyPosted = true;
      if (event.alt && handleSystemKey(event)) return false;
      m_engine->inputEvent(event);
      return false;
    case Event::MOUSE_DOWN:
      if (m_screenSaver) m_destroyPosted = true;
      m_engine->inputEvent(event);
      return false;
    case Event::MOUSE_MOVE:
      if (m_screenSaver) {
        if (m_firstMouseX == 0 && m_firstMouseY == 0) {
          m_firstMouseX = event.x;
          m_firstMouseY = event.y;
        } else if (event.x != m_firstMouseX || event.y != m_firstMouseY) {
          m_destroyPosted = true;
        }
      }
      m_engine->inputEvent(event);
      return false;
    case Event::MOUSE_WHEEL:
      if (m_screenSaver) m_destroyPosted = true;
      m_engine->inputEvent(event);
      return false;
    default:
      m_engine->inputEvent(event);
      return true;
  }
}

}  // namespace velmora
