// Process entry of the engine: the start-up sequence, then the game run in the main
// window (hidden and on a fixed clock with -headless).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "GameRunner.h"
#include "script/MessageCatalogue.h"
#include "shell/CApplication.h"
#include "shell/CCommandLine.h"
#include "shell/CDynamicVariables.h"
#include "shell/CEngineSwitches.h"

namespace {

// The command line is checked before anything starts: usage on request, exit 2 for a
// bad value of an engine switch, exit 1 for a game folder that is not there.
// Returns -1 when the start may go on, else the exit status.
int checkCommandLine(const std::vector<std::string>& words) {
  using velmora::CEngineSwitches;
  if (CEngineSwitches::wantsHelp(words)) {
    std::fputs(CEngineSwitches::usage().c_str(), stdout);
    return 0;
  }
  const velmora::CCommandLine::ArgumentMap arguments = velmora::CCommandLine::parseWords(words);
  const CEngineSwitches::TCheck check = CEngineSwitches::check(arguments);
  for (const std::string& warning : check.warnings)
    std::fprintf(stderr, "velmora: warning: %s\n", warning.c_str());
  if (!check.error.empty()) {
    std::fprintf(stderr, "velmora: %s (velmora --help lists the options)\n", check.error.c_str());
    return 2;
  }
  const auto language = arguments.find("log-lang");
  if (language != arguments.end()) velmora::setTerminalShowsEnglish(language->second == "en");
  const auto folder = arguments.find("0");
  std::error_code error;
  if (folder != arguments.end() && !std::filesystem::is_directory(folder->second, error)) {
    const std::filesystem::path looked = std::filesystem::absolute(folder->second, error).lexically_normal();
    std::fprintf(stderr, "velmora: there is no game folder %s\n", looked.string().c_str());
    return 1;
  }
  return -1;
}

// A line of a start-up box with its catalogued text (the longest one it holds) put in
// English and the rest, such as paths, kept; "" when it holds none.
std::string translateBoxLine(const std::string& line) {
  const velmora::TCatalogueEntry* best = nullptr;
  for (const velmora::TCatalogueEntry& entry : velmora::messageCatalogue()) {
    const std::string message = entry.message;
    if (line.find(message) != std::string::npos &&
        (!best || message.size() > std::string(best->message).size()))
      best = &entry;
  }
  if (!best) return std::string();
  std::string out = line;
  out.replace(out.find(best->message), std::string(best->message).size(), best->english);
  return out;
}

// The start-up boxes are the engine's own texts; the terminal gets their English too.
velmora::CApplication::SystemInputs withEnglishOnTerminal(velmora::CApplication::SystemInputs inputs) {
  inputs.messageBox = [show = inputs.messageBox](const std::string& caption, const std::string& text,
                                                 bool error) {
    show(caption, text, error);
    if (!velmora::terminalShowsEnglish()) return;
    std::string english = velmora::englishForMessage(caption);
    bool translated = !english.empty();
    std::istringstream lines(text);
    bool first = true;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      const std::string translation = translateBoxLine(line);
      translated = translated || !translation.empty();
      english +=
          (first ? (english.empty() ? "" : ": ") : "\n       ") + (translation.empty() ? line : translation);
      first = false;
    }
    if (translated) std::fprintf(stderr, "  (en) %s\n", english.c_str());
  };
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  // The first-frame report measures from here as well as from the process's creation.
  const auto mainStarted = std::chrono::steady_clock::now();
  // Output files named on the command line are relative to where the program started.
  const std::string startDirectory = std::filesystem::current_path().string();
  const int commandLineStatus = checkCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (commandLineStatus >= 0) return commandLineStatus;
  velmora::CApplication application(
      withEnglishOnTerminal(velmora::CApplication::SystemInputs::fromProcess(argc, argv)));
  if (application.startup() == velmora::CApplication::Outcome::Exit) return 0;
  velmora::RunOptions options = velmora::RunOptions::fromArguments(
      velmora::CDynamicVariables::instance().getMap("ApplicationArguments"), startDirectory);
  options.mainStarted = mainStarted;
  options.reportFirstFrame = velmora::RunOptions::firstFrameReportRequested();
  if (options.logLevel > 0) {
    // The run's own log level wins over the debug settings of "system.ini".
    velmora::CDynamicVariables::instance().setInt("ini.DebugMode", 1);
    velmora::CDynamicVariables::instance().setInt("ini.DebugLevel", options.logLevel);
  }
  const int status = velmora::runGame(
      options, [&application] { application.reportWindowFailure(); },
      [&application] { application.reportBootFailure(); });
  application.shutdown();
  // A headless run tells its caller whether the game could start; so does any run
  // that found no display to open its window on.
  if (status == velmora::kRunNoDisplay) return 1;
  return options.headless ? status : 0;
}
