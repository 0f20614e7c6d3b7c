// Message boxes on standard error, or through an installed presenter.
#include "platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace velmora::platform {

namespace {
MessageBoxPresenter& presenter() {
  // Empty until a presenter is installed, so boxes go to standard error by default.
  static MessageBoxPresenter installed;
  return installed;
}

void writeToStandardError(const std::string& caption, const std::string& text, MessageBoxIcon icon) {
  // Example: icon None with caption "Start" prints "velmora: notice: Start" and then the text on
  // the next line.
  const char* prefix = icon == MessageBoxIcon::Error ? "error" : "notice";
  if (caption.empty())
    std::fprintf(stderr, "velmora: %s:\n%s\n", prefix, text.c_str());
  else
    std::fprintf(stderr, "velmora: %s: %s\n%s\n", prefix, caption.c_str(), text.c_str());
}
}  // namespace

void showMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon) {
  if (presenter())
    presenter()(caption, text, icon);
  else
    writeToStandardError(caption, text, icon);
}

void setMessageBoxPresenter(MessageBoxPresenter installed) {
  // Moving in an empty function makes showMessageBox fall back to standard error.
  presenter() = std::move(installed);
}

}  // namespace velmora::platform
