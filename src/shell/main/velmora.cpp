// Process entry of the engine: the start-up sequence, then the game run in the main
// window (hidden and on a fixed clock with -headless).
#include <chrono>
#include <filesystem>
#include <string>

#include "GameRunner.h"
#include "shell/CApplication.h"
#include "shell/CDynamicVariables.h"

int main(int argc, char** argv) {
  // The first-frame report measures from here as well as from the process's creation.
  const auto mainStarted = std::chrono::steady_clock::now();
  // Output files named on the command line are relative to where the program started.
  const std::string startDirectory = std::filesystem::current_path().string();
  velmora::CApplication application(velmora::CApplication::SystemInputs::fromProcess(argc, argv));
  if (application.startup() == velmora::CApplication::Outcome::Exit) return 0;
  velmora::RunOptions options = velmora::RunOptions::fromArguments(
      velmora::CDynamicVariables::instance().getMap("ApplicationArguments"), startDirectory);
  options.mainStarted = mainStarted;
  options.reportFirstFrame = velmora::RunOptions::firstFrameReportRequested();
  const int status = velmora::runGame(
      options, [&application] { application.reportWindowFailure(); },
      [&application] { application.reportBootFailure(); });
  application.shutdown();
  // A headless run tells its caller whether the game could start.
  return options.headless ? status : 0;
}
