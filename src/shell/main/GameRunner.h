// The game run after start-up: the main window with the engine, run by the window's
// loop. Headless runs (-headless) keep the window hidden, use the fixed frame clock
// and take their input from -autoclick and -input; -dumpvars writes every variable at exit.
// With VELMORA_FIRST_FRAME_REPORT set (not "0") the moment the first frame reaches the
// window is reported on standard error, for start-up measurements (bench/startup.sh).
#pragma once

#include <chrono>
#include <cstdint>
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
  std::string inputPath;             // a timed input script (-input FILE)
  bool forceSoftwareRender = false;  // the "fsr" switch
  int logLevel = 0;                  // -log LEVEL; 0: the debug settings of "system.ini"
  // Print one line when the first frame has been presented, with the time since the
  // process started and since mainStarted (read at the top of main).
  bool reportFirstFrame = false;
  std::chrono::steady_clock::time_point mainStarted = std::chrono::steady_clock::now();

  // From the parsed command line ("headless", "frames", ...); relative output paths
  // are taken from baseDirectory (the directory the program was started in).
  static RunOptions fromArguments(const std::map<std::string, std::string>& arguments,
                                  const std::string& baseDirectory);
  // Whether the environment asks for the first-frame report.
  static bool firstFrameReportRequested();
};

// The figures of the first-frame report: seconds since process start (negative when
// unknown) and since main, the peak resident size, the main thread's CPU time and its
// time spent waiting for a CPU (negative when unknown), and the wall-clock time.
struct FirstFrameFigures {
  double sinceProcessStart = -1;
  double sinceMain = 0;
  std::uint64_t peakBytes = 0;
  double cpu = -1;
  double waitedForCpu = -1;
  double wallClock = 0;
};
std::string formatFirstFrameReport(const FirstFrameFigures& figures);

// The status of a run that found no display for its window (without -headless).
constexpr int kRunNoDisplay = 3;

// Runs the game; returns the process exit status (1 when it could not start, after
// reportBootFailure; kRunNoDisplay without a display).
int runGame(const RunOptions& options, const std::function<void()>& reportWindowFailure,
            const std::function<void()>& reportBootFailure);

// One line "name=value" per variable, sorted by name, in UTF-8, with backslash, CR and
// LF escaped.
std::string formatVariableDump(const std::map<std::string, std::string>& variables, int charset);

}  // namespace velmora
