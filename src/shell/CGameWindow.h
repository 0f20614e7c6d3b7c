// CGameWindow: the game's window. A requested client size that does not fit the
// desktop is shrunk once to the largest size of the same aspect; the window can switch
// to full screen and, with the fixed-aspect flag, keeps its aspect while being sized.
#pragma once

#include "shell/CWindow.h"

namespace velmora {

class CGameWindow : public CWindow {
 public:
  struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  // The largest client rectangle of the requested aspect that fits the desktop with
  // the frame, centred along the free direction.
  static Placement fitToDesktop(int requestedWidth, int requestedHeight, int screenWidth, int screenHeight,
                                int frameWidth, int frameHeight);

  // Outer rectangle, inclusive-exclusive like the window system's.
  struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
  };
  enum SizingEdge { EDGE_LEFT = 1, EDGE_RIGHT, EDGE_TOP, EDGE_TOPLEFT, EDGE_TOPRIGHT, EDGE_BOTTOM,
                    EDGE_BOTTOMLEFT, EDGE_BOTTOMRIGHT };
  // Adjusts a proposed outer rectangle so the client keeps the stored aspect; current
  // is the window's rectangle before this sizing step. Remembers which side led.
  Rect fixedAspectSizing(Rect proposed, int edge, const Rect& current);

  bool create(int x, int y, int width, int height, const std::string& title, platform::WindowStyle style) override;
  int x() const override { return m_fullScreen ? 0 : CWindow::x(); }
  int y() const override { return m_fullScreen ? 0 : CWindow::y(); }
  bool windowProc(const Event& event) override;

  virtual void toggleFullScreen();
  virtual bool isFullScreen() const { return m_fullScreen; }
  bool fixedAspect() const { return m_fixedAspect; }
  void setFixedAspect(bool fixedAspect) { m_fixedAspect = fixedAspect; }

 private:
  bool m_fullScreen = false;
  bool m_fixedAspect = false;
  bool m_heightLed = false;
  int m_lastClientWidth = 0;
  int m_lastClientHeight = 0;
};

}  // namespace velmora
