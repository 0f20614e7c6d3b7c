// CSaveData: the save files of a game and every path that writes or reads them: game
// saves (numbered slots named by the script, "autosave.dat"), the global data
// ("saveg.dat": read marks and "g." variables) and the system data ("system.dat": "s."
// variables, the key configuration and the mouse setting). Every file is replaced
// atomically with its previous version kept beside it; a main file that is damaged or
// cut short is read from that previous version instead, with a log line. Loading reads
// every registered save chunk, applies the engine's state, replays the layer records
// with the replaying flag, lets the other chunks rebuild their state, and repairs the
// script positions when the scripts changed since the save.
#pragma once

#include <map>
#include <string>

#include "save/CSaveStorage.h"
#include "save/CSerializer.h"
#include "script/CaretRepair.h"

namespace velmora {

class CVelmora;
class CEngineSaveChunk;
class CScriptBlock;

class CSaveData {
 public:
  static constexpr const char* kAutosaveName = "autosave.dat";
  static constexpr const char* kGlobalName = "saveg.dat";
  static constexpr const char* kSystemName = "system.dat";

  CSaveData(CVelmora& engine, CEngineSaveChunk& engineChunk);

  // Writes the game to file (nothing when file is empty), then the global and system
  // data when forceGlobal is set or the global variables changed since they were last
  // written. True when a file could not be written (logged; the old file stays).
  bool save(bool includeBacklog, bool forceGlobal, const std::string& file);
  // Loads a game save; true on failure (logged), in which case nothing changed. The
  // rebuilt scene is shown at once unless a transition is to show it.
  bool load(bool saveGlobalFirst, const std::string& file, bool showAtOnce = true);
  // The global and system data, at boot.
  void loadGlobalAndSystem();

  // The triggers of the engine.
  void clickWaitAutosave();
  void closeAutosave();

  // The "save" and "load" tags.
  void registerTags();

  // What the load did to each saved script position (call stack first, current last).
  const std::vector<TCaretRepair>& lastRepairs() const { return m_repairs; }

 private:
  bool writeFile(const std::string& name, char type, const CSerializer::Image& image);
  // The image of name, or of its previous version when name is damaged. True on failure.
  bool readFile(const std::string& name, char type, CSerializer::Image& image);
  bool saveGlobal();
  bool saveSystem();
  void loadGlobal();
  void loadSystem();
  void restoreGame();
  void replayLayerRecords();
  void repairPositions();
  void saveTag(CScriptBlock& block);
  void loadTag(CScriptBlock& block);

  CVelmora& m_engine;
  CEngineSaveChunk& m_engineChunk;
  CSaveStorage m_storage;
  bool m_noSave;
  std::map<std::string, std::string> m_lastGlobals;
  bool m_globalsWritten = false;
  std::vector<TCaretRepair> m_repairs;
};

}  // namespace velmora
