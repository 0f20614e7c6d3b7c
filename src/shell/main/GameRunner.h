// The game run after start-up: the main window with the engine, run by the window's
// loop. Headless runs (-headless) keep the window hidden, use the fixed frame clock
// and take their input from -autoclick and -input; -dumpvars writes every variable at exit.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace velmora {

struct RunOptions {
  bool headless = false;
  int frames = 0;     // 0: until the script exits
  int autoclick = 0;  // 0: no clicks
  std::string dumpVarsPath;
  std::string screenshotPath;
  std::string inputPath;  // a timed input script (-input FILE)

  // From the parsed command line ("headless", "frames", ...); relative output paths
  // are taken from baseDirectory (the directory the program was started in).
  static RunOptions fromArguments(const std::map<std::string, std::string>& arguments,
                                  const std::string& baseDirectory);
};

// Runs the game; returns the process exit status (1 when it could not start, after
// reportBootFailure).
int runGame(const RunOptions& options, const std::function<void()>& reportWindowFailure,
            const std::function<void()>& reportBootFailure);

// One line "name=value" per variable, sorted by name, in UTF-8, with backslash, CR and
// LF escaped.
std::string formatVariableDump(const std::map<std::string, std::string>& variables, int charset);

}  // namespace velmora
