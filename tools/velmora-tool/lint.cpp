// velmora-tool lint GAME_DIR: parses every scenario file (*.iet, in any sub-folder) of
// a game folder with the game's "tag.ini" and charset, and prints each parser error as
// FILE(LINE): message in UTF-8. Exit code 1 when there is any error, 2 for bad usage.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "ToolCommand.h"
#include "file/CIni.h"
#include "file/CPackFile.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "script/CVelmoraParser.h"

namespace velmora::tool {

namespace {
namespace fs = std::filesystem;

bool readFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Names on disk are UTF-8; archive names are in the game's charset. Either way only
// ASCII letters change, so a Shift_JIS trail byte is never upper-cased.
std::string upperCase(std::string text, int charset = CharsetUtf8) {
  return toUpperAscii(charset, std::move(text));
}

// The game's charset: CHARSET of [WINDOWS] in "system.ini", UTF-8 or else Shift_JIS.
// The file is found as the engine finds it, loose or in the root archive, and a UTF-8
// byte-order mark is dropped so that it cannot hide the section name.
int gameCharset() {
  CVelmoraPackFile file;
  file.setCharset(CharsetUtf8);
  std::string text;
  if (file.open("system.ini") || !file.readAll(text)) return CharsetShiftJis;
  CIni ini(CharsetShiftJis);
  ini.parseDetectingUtf8(std::move(text));
  return upperCase(ini.get("WINDOWS", "CHARSET")) == "UTF-8" ? CharsetUtf8 : CharsetShiftJis;
}

std::vector<fs::path> scenarioFiles() {
  std::vector<fs::path> files;
  std::error_code error;
  const auto options = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(".", options, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    if (upperCase(it->path().extension().string()) == ".IET")
      files.push_back(it->path().lexically_relative("."));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::size_t lintText(const std::string& shownName, const std::string& text, int charset) {
  CVelmoraParser parser;
  parser.setText(text);
  parser.parse();
  for (const auto& error : parser.errors())
    std::printf("%s%s\n", shownName.c_str(), convertCharset(error, charset, CharsetUtf8).c_str());
  return parser.errors().size();
}

bool isScenarioName(const std::string& name) {
  return name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".IET";
}

// Scenario entries of the game's archives ("root.pfs" and archives named like a
// folder), as the engine would open them; loose files of the same name win, as in
// the engine, and were checked already.
std::size_t lintArchives(const std::vector<fs::path>& looseFiles, int charset) {
  std::vector<std::string> loose;
  for (const auto& path : looseFiles) {
    std::string name = path.generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    loose.push_back(upperCase(convertCharset(name, CharsetUtf8, charset), charset));
  }
  std::size_t errors = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(".", error)) {
    if (upperCase(entry.path().extension().string()) != ".PFS") continue;
    const std::string archive = entry.path().filename().string();
    const std::string stem = entry.path().stem().string();
    const std::string prefix =
        upperCase(archive) == "ROOT.PFS" ? "" : convertCharset(stem, CharsetUtf8, charset) + "\\";
    std::vector<std::string> names;
    CVelmoraPackFile lister;
    if (lister.listArchive(archive, names)) {
      std::printf("%s: not a readable archive\n", archive.c_str());
      ++errors;
      continue;
    }
    for (const std::string& inner : names) {
      const std::string name = prefix + inner;
      if (!isScenarioName(name) || std::count(loose.begin(), loose.end(), upperCase(name, charset)) != 0)
        continue;
      CVelmoraPackFile file;
      std::string text;
      const std::string shown = archive + ":" + convertCharset(inner, charset, CharsetUtf8);
      if (file.open(name.c_str()) || !file.readAll(text)) {
        std::printf("%s: cannot be read\n", shown.c_str());
        ++errors;
        continue;
      }
      errors += lintText(shown, text, charset);
    }
  }
  return errors;
}

// Prints the file's errors; returns how many there were.
std::size_t lintFile(const fs::path& path, int charset) {
  std::string text;
  if (!readFile(path, text)) {
    std::printf("%s: cannot be read\n", path.generic_string().c_str());
    return 1;
  }
  return lintText(path.generic_string(), text, charset);
}

int runLint(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: velmora-tool lint GAME_DIR\n");
    return 2;
  }
  std::error_code error;
  if (!fs::is_directory(args[0], error)) {
    std::fprintf(stderr, "velmora-tool lint: '%s' is not a folder\n", args[0].c_str());
    return 2;
  }
  // "tag.ini" and the scenario names are relative to the game folder.
  fs::current_path(args[0], error);
  if (error) {
    std::fprintf(stderr, "velmora-tool lint: cannot enter '%s': %s\n", args[0].c_str(),
                 error.message().c_str());
    return 2;
  }
  CPackFile::setRootArchiveName("root.pfs");
  const int charset = gameCharset();
  setDefaultCharset(charset);
  std::size_t errors = 0;
  const std::vector<fs::path> looseFiles = scenarioFiles();
  for (const auto& path : looseFiles) errors += lintFile(path, charset);
  errors += lintArchives(looseFiles, charset);
  return errors == 0 ? 0 : 1;
}
}  // namespace

VELMORA_TOOL_COMMAND("lint", runLint, "lint GAME_DIR",
                     "parses every scenario (*.iet) of a game folder and prints the parser's errors");

}  // namespace velmora::tool
