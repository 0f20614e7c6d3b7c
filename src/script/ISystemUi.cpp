// Headless window-system services: there is no window, so message boxes go to stderr.
#include "script/ISystemUi.h"

#include <cstdio>

namespace velmora {

void CHeadlessSystemUi::showMessage(const std::string& utf8Caption, const std::string& utf8Text) {
  std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
}

}  // namespace velmora
