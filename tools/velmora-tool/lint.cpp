// velmora-tool lint GAME_DIR [--strict]: checks every scenario file (*.iet, in any
// sub-folder or in the game's archives) with the game's "tag.ini" and charset, prints
// each finding as FILE(LINE): message in UTF-8 and a summary line. Exit code 1 when
// there is an error (or, with --strict, a warning), 2 for bad usage.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "CGameLint.h"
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

bool isScenarioName(const std::string& name) {
  return name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".IET";
}

// Scenario entries of the game's archives ("root.pfs" and archives named like a
// folder), as the engine would open them; loose files of the same name win, as in
// the engine, and were checked already.
void lintArchives(const std::vector<fs::path>& looseFiles, int charset, CGameLint& lint, int& files) {
  std::vector<std::string> loose;
  for (const auto& path : looseFiles) {
    std::string name = path.generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    loose.push_back(upperCase(convertCharset(name, CharsetUtf8, charset), charset));
  }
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
      lint.addFinding(archive, 0, CGameLint::Severity::ERROR, "not a readable archive");
      continue;
    }
    for (const std::string& inner : names) {
      const std::string name = prefix + inner;
      if (!isScenarioName(name) || std::count(loose.begin(), loose.end(), upperCase(name, charset)) != 0)
        continue;
      CVelmoraPackFile file;
      std::string text;
      const std::string shown = archive + ":" + convertCharset(inner, charset, CharsetUtf8);
      ++files;
      if (file.open(name.c_str()) || !file.readAll(text)) {
        lint.addFinding(shown, 0, CGameLint::Severity::ERROR, "cannot be read");
        continue;
      }
      lint.addScript(shown, name, text);
    }
  }
}

void lintFile(const fs::path& path, int charset, CGameLint& lint) {
  std::string text;
  const std::string shown = path.generic_string();
  if (!readFile(path, text)) {
    lint.addFinding(shown, 0, CGameLint::Severity::ERROR, "cannot be read");
    return;
  }
  std::string engineName = convertCharset(shown, CharsetUtf8, charset);
  std::replace(engineName.begin(), engineName.end(), '/', '\\');
  lint.addScript(shown, engineName, text);
}

void printFinding(const CGameLint::TFinding& finding) {
  const char* kind = finding.severity == CGameLint::Severity::WARNING ? "warning: " : "";
  if (finding.line > 0)
    std::printf("%s(%d): %s%s\n", finding.file.c_str(), finding.line, kind, finding.message.c_str());
  else
    std::printf("%s: %s%s\n", finding.file.c_str(), kind, finding.message.c_str());
}

int lintUsage() {
  std::fprintf(stderr, "usage: velmora-tool lint GAME_DIR [--strict]\n");
  return 2;
}

int runLint(const std::vector<std::string>& args) {
  std::string folder;
  bool strict = false;
  for (const std::string& arg : args) {
    if (arg == "--strict") {
      strict = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "velmora-tool lint: unknown option '%s'\n", arg.c_str());
      return lintUsage();
    } else if (folder.empty()) {
      folder = arg;
    } else {
      return lintUsage();
    }
  }
  if (folder.empty()) return lintUsage();
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    std::fprintf(stderr, "velmora-tool lint: '%s' is not a folder\n", folder.c_str());
    return 2;
  }
  // "tag.ini", the scenario names and every file a script names are relative to the
  // game folder.
  fs::current_path(folder, error);
  if (error) {
    std::fprintf(stderr, "velmora-tool lint: cannot enter '%s': %s\n", folder.c_str(),
                 error.message().c_str());
    return 2;
  }
  CPackFile::setRootArchiveName("root.pfs");
  const int charset = gameCharset();
  setDefaultCharset(charset);
  CGameLint lint(charset);
  const std::vector<fs::path> looseFiles = scenarioFiles();
  int files = static_cast<int>(looseFiles.size());
  for (const auto& path : looseFiles) lintFile(path, charset, lint);
  lintArchives(looseFiles, charset, lint, files);
  int errors = 0, warnings = 0;
  for (const CGameLint::TFinding& finding : lint.check()) {
    printFinding(finding);
    ++(finding.severity == CGameLint::Severity::WARNING ? warnings : errors);
  }
  std::printf("%d scenario file%s, %d error%s, %d warning%s\n", files, files == 1 ? "" : "s", errors,
              errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
  return errors > 0 || (strict && warnings > 0) ? 1 : 0;
}
}  // namespace

VELMORA_TOOL_COMMAND("lint", runLint, "lint GAME_DIR [--strict]",
                     "checks every scenario of a game (loose and archived) and prints each finding as "
                     "FILE(LINE): message, then a summary; exit 1 on errors (--strict: on warnings too)");

}  // namespace velmora::tool
