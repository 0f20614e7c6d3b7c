// Process entry of the engine: the start-up settings, then the game run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GameRunner.h"
#include "StartupStandIn.h"

int main(int argc, char** argv) {
  const std::string startDirectory = std::filesystem::current_path().string();
  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  velmora::StartupStandIn startup(words);
  if (startup.run()) return 1;
  const velmora::RunOptions options = velmora::RunOptions::fromArguments(startup.arguments(), startDirectory);
  return velmora::runGame(
      options, [] { std::fputs("velmora: the window could not be created\n", stderr); },
      [&startup] { startup.reportBootFailure(); });
}
