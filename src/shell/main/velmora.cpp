// Process entry of the engine: the start-up sequence, then the game run in the main
// window (hidden and on a fixed clock with -headless).
#include <filesystem>
#include <string>

#include "GameRunner.h"
#include "shell/CApplication.h"
#include "shell/CDynamicVariables.h"

int main(int argc, char** argv) {
  // Output files named on the command line are relative to where the program started.
  const std::string startDirectory = std::filesystem::current_path().string();
  velmora::CApplication application(velmora::CApplication::SystemInputs::fromProcess(argc, argv));
  if (application.startup() == velmora::CApplication::Outcome::Exit) return 0;
  const velmora::RunOptions options = velmora::RunOptions::fromArguments(
      velmora::CDynamicVariables::instance().getMap("ApplicationArguments"), startDirectory);
  const int status = velmora::runGame(
      options, [&application] { application.reportWindowFailure(); },
      [&application] { application.reportBootFailure(); });
  application.shutdown();
  // A headless run tells its caller whether the game could start.
  return options.headless ? status : 0;
}
