// CDynamicVariables: the process-wide configuration store the program fills at start-up
// (the parsed command line, the paths and every "ini." key). Only the program's own
// start-up and window read it here; everything below receives the store from the top.
#pragma once

#include "core/CConfiguration.h"

namespace velmora {

class CDynamicVariables : public CConfiguration {
 public:
  static CDynamicVariables& instance();
  static void destroyInstance();
};

}  // namespace velmora
