// velmora-tool save-check GAME_DIR SAVE...: checks game saves against the game's
// current scripts, headless, as a load would: each file is read, its saved script
// positions are looked up in the scripts as they are now and repaired where they
// moved. Prints one line per file (loads as it is / loads repaired, from where to
// where / fails, and why); exit code 1 when any fails, 2 for bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "engine/CEngineSaveChunk.h"
#include "engine/EngineServices.h"
#include "file/CIni.h"
#include "file/CPackFile.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "save/CSaveChunks.h"
#include "save/CSaveFile.h"
#include "script/CScriptStore.h"
#include "script/CaretRepair.h"

namespace velmora::tool {

namespace {
namespace fs = std::filesystem;

int saveCheckUsage() {
  std::fprintf(stderr, "usage: velmora-tool save-check GAME_DIR SAVE...\n");
  return 2;
}

// The game's charset, as the engine reads it from "system.ini".
int gameCharset() {
  CVelmoraPackFile file;
  file.setCharset(CharsetUtf8);
  std::string text;
  if (file.open("system.ini") || !file.readAll(text)) return CharsetShiftJis;
  CIni ini(CharsetShiftJis);
  ini.parseDetectingUtf8(std::move(text));
  return toUpperAscii(CharsetUtf8, ini.get("WINDOWS", "CHARSET")) == "UTF-8" ? CharsetUtf8 : CharsetShiftJis;
}

// Reads only the engine's chunk of a save; the chunks of the other units do not
// depend on the scripts.
class CPositionsReader : public ISaveParticipant {
 public:
  std::string saveId() const override { return "engine"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer&) const override {}
  bool readSave(CSerializer& in, std::uint32_t, std::string& error) override {
    found = !CEngineSaveChunk::readState(in, state);
    if (!found) error = "the script position cannot be read";
    return !found;
  }
  CEngineSaveChunk::TState state;
  bool found = false;
};

// One line about a save; true when it fails.
bool checkSave(const fs::path& save, CScriptStore& scripts) {
  const std::string name = save.string();
  std::ifstream in(save, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  CSerializer::Image image;
  std::string error;
  if (!in && bytes.empty()) error = "the file does not open";
  CPositionsReader positions;
  CSaveChunks chunks;
  chunks.add(&positions);
  if (error.empty() && !CSaveFile::decode(bytes.data(), bytes.size(), CSaveFile::TYPE_GAME, image, error)) {
    chunks.read(image, [](const std::string&) {});
    if (!positions.found) error = "no script position in it";
  }
  if (!error.empty()) {
    std::printf("%s: fails: %s\n", name.c_str(), error.c_str());
    return true;
  }
  std::vector<CCaret*> carets;
  for (CCaret& caret : positions.state.callStack) carets.push_back(&caret);
  carets.push_back(&positions.state.caret);
  std::string repaired;
  std::string failed;
  for (CCaret* caret : carets) {
    const TCaretRepair repair = repairCaret(scripts, *caret);
    const std::string where = convertCharset(caret->file, defaultCharset(), CharsetUtf8);
    if (repair.result == TCaretRepair::REPAIRED)
      repaired += (repaired.empty() ? "" : ", ") + where + " block " + std::to_string(repair.from) + " -> " +
                  std::to_string(repair.to);
    else if (repair.result == TCaretRepair::FAILED)
      failed += (failed.empty() ? "" : ", ") + where + " block " + std::to_string(repair.from);
  }
  if (!failed.empty()) {
    std::printf("%s: fails: the saved place is no longer in %s\n", name.c_str(), failed.c_str());
    return true;
  }
  if (repaired.empty())
    std::printf("%s: loads as it is\n", name.c_str());
  else
    std::printf("%s: loads repaired: %s\n", name.c_str(), repaired.c_str());
  return false;
}

int runSaveCheck(const std::vector<std::string>& args) {
  if (args.size() < 2) return saveCheckUsage();
  std::error_code error;
  std::vector<fs::path> saves;
  for (std::size_t i = 1; i < args.size(); ++i) saves.push_back(fs::absolute(args[i], error));
  if (!fs::is_directory(args[0], error)) {
    std::fprintf(stderr, "velmora-tool save-check: '%s' is not a folder\n", args[0].c_str());
    return 2;
  }
  // Script names in a save are relative to the game folder.
  fs::current_path(args[0], error);
  if (error) {
    std::fprintf(stderr, "velmora-tool save-check: cannot enter '%s': %s\n", args[0].c_str(),
                 error.message().c_str());
    return 2;
  }
  CPackFile::setRootArchiveName("root.pfs");
  const int charset = gameCharset();
  setDefaultCharset(charset);
  CScriptStore scripts(charset, std::make_shared<CVelmoraPackFileFactory>(), makeEngineServices().parser);
  bool anyFailed = false;
  for (const fs::path& save : saves) anyFailed = checkSave(save, scripts) || anyFailed;
  return anyFailed ? 1 : 0;
}

}  // namespace

VELMORA_TOOL_COMMAND("save-check", runSaveCheck, "save-check GAME_DIR SAVE...",
                     "checks game saves against the game's current scripts: loads as it is, loads repaired "
                     "(from where to where) or fails; exit status 1 when any fails");

}  // namespace velmora::tool
