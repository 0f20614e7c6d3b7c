// velmora-tool new DIR: writes a starter game that runs as it stands, its files full
// of comments that teach the basics. It never writes into a folder that holds anything.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "ToolCommand.h"

namespace velmora::tool {

namespace {
namespace fs = std::filesystem;

// CHARSET=UTF-8 tells the engine to read the starter scripts below as UTF-8. BOOT names main.iet,
// which is written in the same folder.
const char kSystemIni[] = R"(; system.ini: the game's configuration, read once at start-up.
; Every key and its default: docs/system-ini.md of the engine.
[WINDOWS]
; The size of the game screen in pixels.
WIDTH=800
HEIGHT=600
; The scripts are UTF-8 (without this line they would be read as Shift_JIS).
CHARSET=UTF-8
; The first script to run.
BOOT=main.iet
; Script errors on the terminal: mode 1 = the terminal, level 2 = errors and warnings.
; Set DEBUG_MODE=0 before you ship.
DEBUG_MODE=1
DEBUG_LEVEL=2
)";

const char kMacroIet[] = R"(; macro.iet: macros. Each label here can be used as a tag: [button ...] calls
; *button with the tag's parameters as local variables, and [return] comes back.

*button
; A coloured box that jumps to the label "target" of main.iet when clicked.
; (A label without a file would be looked for in this file, which installs it.)
[lyc id=$id width=240 height=60 color=$color]
[lyprop id=$id left=280 top=$top]
[setonclick id=$id file=main.iet label=$target]
[return]
)";

// The *idle loop waits 100 ms and jumps back to itself, over and over, until the button's click
// sends play to *start.
const char kMainIet[] = R"(; main.iet: the boot script. Tags are written [name param=value ...]; a line that
; starts with * is a label; ";" starts a comment. Reference: docs/tags.md.

*title
; A value that begins with $ is an expression, computed when the tag runs.
[var name=plays data="$plays+1"]
; Layers are made on the back page ...
[lyc id=bg width=800 height=600 color=102030]
[button id=start top=270 color=D08030 target=start]
; ... and shown by trans (a cross-fade here) or flip (at once). Without one of
; them the player sees nothing of what was drawn.
[trans type=1 time=500]

; Wait for the player: the button's click jumps away from this loop.
*idle
[wait time=100]
[jump label=idle]

*start
[var name=scene data=first]
[lydel id=start]
[lyc id=bg width=800 height=600 color=305020]
[trans type=1 time=800]
; Your game goes on from here. Text in message layers is coming to the engine.
[wait time=1000]
[exit]
)";

// Returns true on failure, like the tool's other helpers. The stream is closed before it is
// tested, so a write that fails while the buffer is flushed is still reported.
bool writeFile(const fs::path& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return !out;
}

// Exits with 2 on wrong usage, and with 1 when the folder is refused, cannot be created or cannot
// be written.
int runNew(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: velmora-tool new DIR\n");
    return 2;
  }
  const fs::path folder = args[0];
  std::error_code error;
  // Any existing path is refused unless it is an empty folder, which is then reused. The
  // error_code overloads do not throw; a failed check simply goes on to create_directories, which
  // reports the error.
  if (fs::exists(folder, error) && !(fs::is_directory(folder, error) && fs::is_empty(folder, error))) {
    std::fprintf(stderr,
                 "velmora-tool new: '%s' already exists and is not an empty folder; nothing written\n",
                 args[0].c_str());
    return 1;
  }
  // This also creates any missing parent folders. On an existing empty folder it does nothing and
  // leaves error clear.
  fs::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "velmora-tool new: cannot create '%s': %s\n", args[0].c_str(),
                 error.message().c_str());
    return 1;
  }
  const std::pair<const char*, const char*> files[] = {
      {"system.ini", kSystemIni}, {"main.iet", kMainIet}, {"macro.iet", kMacroIet}};
  // The files are written in this order. The first failure stops the loop, and the files already
  // written stay in place.
  for (const auto& [name, text] : files) {
    if (writeFile(folder / name, text)) {
      std::fprintf(stderr, "velmora-tool new: cannot write '%s'\n", (folder / name).string().c_str());
      return 1;
    }
  }
  std::printf("A new game is in %s. Run it with: velmora %s\n", args[0].c_str(), args[0].c_str());
  return 0;
}

}  // namespace

VELMORA_TOOL_COMMAND("new", runNew, "new DIR", "writes a starter game that runs, with comments that teach");

}  // namespace velmora::tool
