// Fitting, full screen and fixed-aspect sizing of the game window.
#include "shell/CGameWindow.h"

#include <cmath>

namespace velmora {

// Example: a 1280x720 request on a 1366x768 screen with a 10x40 frame leaves 1356x728. That is
// wider than 16:9, so the height of 728 leads, the width rounds to 1294 and x is 36. Any
// non-positive input gives an all-zero placement.
CGameWindow::Placement CGameWindow::fitToDesktop(int requestedWidth, int requestedHeight, int screenWidth,
                                                 int screenHeight, int frameWidth, int frameHeight) {
  Placement placement;
  const int availableWidth = screenWidth - frameWidth;
  const int availableHeight = screenHeight - frameHeight;
  if (requestedWidth <= 0 || requestedHeight <= 0 || availableWidth <= 0 || availableHeight <= 0)
    return placement;
  const double aspect = double(requestedWidth) / double(requestedHeight);
  if (double(availableWidth) / double(availableHeight) > aspect) {
    placement.height = availableHeight;
    placement.width = int(std::floor(placement.height * aspect + 0.5));
    placement.x = (screenWidth - placement.width) / 2;
    placement.y = 0;
  } else {
    placement.width = availableWidth;
    placement.height = int(std::floor(placement.width / aspect + 0.5));
    placement.x = 0;
    placement.y = (screenHeight - placement.height) / 2;
  }
  return placement;
}

bool CGameWindow::create(int x, int y, int width, int height, const std::string& title, platform::WindowStyle style) {
  if (!CWindow::create(x, y, width, height, title, style)) {
    m_lastClientWidth = m_width;
    m_lastClientHeight = m_height;
    return false;
  }
  // The window is created a second time at the fitted placement. A zero fitted size leaves the
  // first window as it is.
  if (width <= 0 || height <= 0) return true;
  const Placement fitted = fitToDesktop(width, height, m_screenWidth, m_screenHeight, m_frameWidth, m_frameHeight);
  if (fitted.width <= 0 || fitted.height <= 0) return true;
  if (CWindow::create(fitted.x, fitted.y, fitted.width, fitted.height, title, style)) return true;
  // On failure the last client size is recorded from m_width and m_height.
  m_lastClientWidth = m_width;
  m_lastClientHeight = m_height;
  return false;
}

CGameWindow::Rect CGameWindow::fixedAspectSizing(Rect proposed, int edge, const Rect& current) {
  const int fw = m_frameWidth;
  const int fh = m_frameHeight;
  const bool verticalMoved = proposed.top != current.top || proposed.bottom != current.bottom;
  const bool horizontalKept = proposed.left == current.left && proposed.right == current.right;
  // Height leads while the vertical edges keep moving. Width-led sizing turns height-led only when
  // the left and right sides are unchanged.
  m_heightLed = (m_heightLed && verticalMoved) || (!m_heightLed && horizontalKept);
  if (m_heightLed) {
    // When height-led, a drag of the left or right edge alone is returned unchanged.
    if (edge < EDGE_TOP || edge > EDGE_BOTTOMRIGHT) return proposed;
    // Truncates: with aspect 16/9 and a 720-pixel client height, the width is 1280.
    const int clientWidth = int((proposed.height() - fh) * m_aspect);
    // Left-side corners move the left edge and keep the right edge fixed.
    if (edge == EDGE_TOPLEFT || edge == EDGE_BOTTOMLEFT)
      proposed.left = proposed.right - clientWidth - fw;
    else
      proposed.right = proposed.left + clientWidth + fw;
    return proposed;
  }
  // When width-led, a drag of the top or bottom edge alone is returned unchanged. Top corners move
  // the top edge.
  if (edge < EDGE_LEFT || edge > EDGE_BOTTOMRIGHT || edge == EDGE_TOP || edge == EDGE_BOTTOM) return proposed;
  const int clientHeight = int((proposed.width() - fw) / m_aspect);
  if (edge == EDGE_TOPLEFT || edge == EDGE_TOPRIGHT)
    proposed.top = proposed.bottom - clientHeight - fh;
  else
    proposed.bottom = proposed.top + clientHeight + fh;
  return proposed;
}

bool CGameWindow::windowProc(const Event& event) {
  if (event.type != Event::RESIZED || !m_fixedAspect || m_fullScreen) return true;
  // The window system reports a finished size, not the edge being dragged: take the
  // side that changed as the one the user moved (right or bottom edge).
  const Rect current{0, 0, m_lastClientWidth + m_frameWidth, m_lastClientHeight + m_frameHeight};
  const Rect proposed{0, 0, event.width + m_frameWidth, event.height + m_frameHeight};
  // Example with a 16:9 aspect, a width-led state and a last client size of 1280x720. An event of
  // 1400x720 stays width-led, gives height 787, and the window is set to 1400x787. An event of
  // 1280x800 turns height-led and gives width 1422.
  const int edge = event.width != m_lastClientWidth ? EDGE_RIGHT : EDGE_BOTTOM;
  const Rect adjusted = fixedAspectSizing(proposed, edge, current);
  m_lastClientWidth = adjusted.width() - m_frameWidth;
  m_lastClientHeight = adjusted.height() - m_frameHeight;
  if (m_lastClientWidth != event.width || m_lastClientHeight != event.height)
    m_native.setClientSize(m_lastClientWidth, m_lastClientHeight);
  return true;
}

void CGameWindow::toggleFullScreen() {
  if (m_native.isMinimized()) m_native.restore();
  m_fullScreen = !m_fullScreen;
  m_native.setFullScreen(m_fullScreen);
  // Leaving full screen puts back the stored client size and position.
  if (!m_fullScreen) {
    m_native.setClientSize(m_width, m_height);
    m_native.setPosition(m_x, m_y);
  }
}

}  // namespace velmora
