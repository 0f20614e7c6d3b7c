// Process entry of the engine: parse, run the start-up sequence, hand over.
#include <cstdio>

#include "shell/CApplication.h"

int main(int argc, char** argv) {
  velmora::CApplication application(velmora::CApplication::SystemInputs::fromProcess(argc, argv));
  if (application.startup() == velmora::CApplication::Outcome::Exit) return 0;
  std::fprintf(stderr, "velmora: start-up finished, but this build has no main window to run the game\n");
  application.shutdown();
  return 1;
}
