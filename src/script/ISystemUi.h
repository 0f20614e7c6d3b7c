// ISystemUi: the window-system services the system and var tags reach (window title,
// message boxes, screen mode and window state). Texts are UTF-8. The headless form
// writes message boxes to stderr.
#pragma once

#include <string>

namespace velmora {

class ISystemUi {
 public:
  virtual ~ISystemUi() = default;
  virtual void setCaption(const std::string& utf8Title) = 0;
  virtual void showMessage(const std::string& utf8Caption, const std::string& utf8Text) = 0;
  // Window and full screen, as Alt+Enter does; nothing without a window.
  virtual void switchScreenMode() {}
  // Restores a minimised window, minimises it otherwise; nothing without a window.
  virtual void toggleMinimized() {}
  // The window's state; false without a window.
  virtual bool isFullScreen() const { return false; }
  virtual bool isMinimized() const { return false; }
  // Replaces the clipboard's text; nothing without a desktop.
  virtual void writeClipboard(const std::string& utf8Text) {}
  // Opens a document or starts a program with the desktop's opener, option being its
  // arguments; with wait the call returns when that process has ended. Failures are
  // silent.
  virtual void shellExecute(const std::string& utf8File, const std::string& utf8Option, bool wait) {}
};

class CHeadlessSystemUi : public ISystemUi {
 public:
  void setCaption(const std::string& utf8Title) override { m_caption = utf8Title; }
  void showMessage(const std::string& utf8Caption, const std::string& utf8Text) override;
  // Without a desktop the clipboard is kept here.
  void writeClipboard(const std::string& utf8Text) override { m_clipboard = utf8Text; }
  const std::string& caption() const { return m_caption; }
  const std::string& clipboard() const { return m_clipboard; }

 private:
  std::string m_caption;
  std::string m_clipboard;
};

}  // namespace velmora
