// Save files: the write and read paths, the triggers and the "save" and "load" tags.
#include "engine/CSaveData.h"

#include "engine/CEngineSaveChunk.h"
#include "engine/CSystemVariables.h"
#include "engine/CVelmora.h"
#include "save/CSaveFile.h"
#include "script/TagParameters.h"

namespace velmora {

namespace {

// Initial serializer capacities of the three kinds of file.
constexpr std::size_t kGlobalCapacity = 2048;
constexpr std::size_t kSystemCapacity = 10240;

// Global image: 1 read marks (file to comma-separated indexes), 2 "g." variables.
// System image: 1 "s." variables, 2 key configuration, 3 mouse setting.
constexpr std::uint32_t kFieldReadMarks = 1;
// Fields are looked up by number with select when reading, so each must match between the save and
// load paths; numbers repeat across the two images, which are separate files.
constexpr std::uint32_t kFieldGlobals = 2;
constexpr std::uint32_t kFieldSystemVariables = 1;
constexpr std::uint32_t kFieldKeyConfig = 2;
constexpr std::uint32_t kFieldMouse = 3;

bool hasPrefix(const std::string& name, const char* prefix) {
  // rfind from position 0 tests only the start, so "g.x" matches "g." but "xg." does not.
  return name.rfind(prefix, 0) == 0;
}

std::map<std::string, std::string> variablesWithPrefix(IScriptVariables& variables, const char* prefix) {
  // The copy is an ordered map, which lets save compare it with m_lastGlobals by value.
  std::map<std::string, std::string> selected;
  for (auto& [name, value] : variables.mainMap())
    if (hasPrefix(name, prefix)) selected.emplace(name, value);
  return selected;
}

std::map<std::string, std::string> packReadMarks(const CScriptStore::ReadMarks& marks) {
  std::map<std::string, std::string> packed;
  for (const auto& [file, indexes] : marks) {
    std::string list;
    // Indexes are joined in set order: {7, 1, 3} becomes "1,3,7"; an empty set gives an empty
    // string.
    for (int index : indexes) list += (list.empty() ? "" : ",") + std::to_string(index);
    packed[file] = list;
  }
  return packed;
}

CScriptStore::ReadMarks unpackReadMarks(const std::map<std::string, std::string>& packed) {
  CScriptStore::ReadMarks marks;
  for (const auto& [file, list] : packed) {
    // The entry is created before the empty check, so a file saved with no marks still appears,
    // with an empty set.
    std::set<int>& indexes = marks[file];
    if (list.empty()) continue;
    for (const std::string& index : tagparam::commaList(list)) indexes.insert(tagvalue::integer(index));
  }
  return marks;
}

bool isLayerCreation(const std::string& tag) {
  return tag == "lyc" || tag == "anime" || tag == "video";
}

}  // namespace

CSaveData::CSaveData(CVelmora& engine, CEngineSaveChunk& engineChunk)
    : m_engine(engine),
      m_engineChunk(engineChunk),
      m_storage(engine.configuration().getString("SaveDataPath"), engine.charset()),
      m_noSave(engine.configuration().getBool("ini.NoSave")) {}

// ---------------------------------------------------------------------------
// Writing

bool CSaveData::save(bool includeBacklog, bool forceGlobal, const std::string& file) {
  (void)includeBacklog;  // the backlog writes its own chunk when it exists
  bool failed = false;
  // writeFile returns true on failure; an empty file name skips the game save.
  if (!file.empty()) failed = writeFile(file, CSaveFile::TYPE_GAME, m_engine.writeSaveState());
  const bool globalsChanged =
      !m_globalsWritten || variablesWithPrefix(m_engine.variables(), "g.") != m_lastGlobals;
  if (!forceGlobal && !globalsChanged) return failed;
  // saveGlobal stands on the left, so it runs even after an earlier failure; the same holds for
  // saveSystem.
  failed = saveGlobal() || failed;
  failed = saveSystem() || failed;
  return failed;
}

bool CSaveData::saveGlobal() {
  CSerializer out(kGlobalCapacity);
  std::map<std::string, std::string> globals = variablesWithPrefix(m_engine.variables(), "g.");
  out.field(kFieldReadMarks);
  out.put(packReadMarks(m_engine.scripts().readMarks()));
  out.field(kFieldGlobals);
  out.put(globals);
  const bool failed = writeFile(kGlobalName, CSaveFile::TYPE_GLOBAL, out.finish());
  if (!failed) {
    // The snapshot advances only after a successful write, so a failed write is tried again at the
    // next save.
    m_lastGlobals = std::move(globals);
    m_globalsWritten = true;
  }
  return failed;
}

bool CSaveData::saveSystem() {
  CSerializer out(kSystemCapacity);
  out.field(kFieldSystemVariables);
  out.put(variablesWithPrefix(m_engine.variables(), "s."));
  if (IRoleInput* input = m_engine.roleInput()) {
    if (ISerializable* keys = input->keyConfiguration()) {
      // The key configuration is written as a nested object that endObject closes; loadSystem
      // selects it the same way.
      out.field(kFieldKeyConfig, true);
      keys->serialize(out);
      out.endObject();
    }
    out.field(kFieldMouse);
    out.put(static_cast<std::int32_t>(input->mouseSetting()));
  }
  return writeFile(kSystemName, CSaveFile::TYPE_SYSTEM, out.finish());
}

bool CSaveData::writeFile(const std::string& name, char type, const CSerializer::Image& image) {
  // With saving disabled or no image, nothing is written and no failure is reported.
  if (m_noSave || !image) return false;
  const std::vector<std::uint8_t> bytes = CSaveFile::encode(type, *image);
  std::string error;
  if (m_storage.write(name, bytes.data(), bytes.size(), error, true)) {
    m_engine.log(1, "セーブデータ %s を書き込めません: %s", name.c_str(), error.c_str());
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Reading

bool CSaveData::readFile(const std::string& name, char type, CSerializer::Image& image) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  // Both read and decode return true on failure; the main file's image is used when both succeed.
  if (!m_storage.read(name, bytes, error) &&
      !CSaveFile::decode(bytes.data(), bytes.size(), type, image, error))
    return false;
  const std::string previous = CSaveStorage::previousVersionName(name);
  std::string previousError;
  // The previous version is used only when both files exist and it reads and decodes cleanly;
  // otherwise the main file's error is logged.
  if (!m_storage.exists(name) || !m_storage.exists(previous) ||
      m_storage.read(previous, bytes, previousError) ||
      CSaveFile::decode(bytes.data(), bytes.size(), type, image, previousError)) {
    m_engine.log(1, "セーブデータ %s を読み込めません: %s", name.c_str(), error.c_str());
    return true;
  }
  m_engine.log(1, "セーブデータ %s は壊れています（%s）。前の版 %s を読み込みます。", name.c_str(),
               error.c_str(), previous.c_str());
  return false;
}

void CSaveData::loadGlobalAndSystem() {
  if (m_storage.exists(kGlobalName)) loadGlobal();
  if (m_storage.exists(kSystemName)) loadSystem();
  // The snapshot is taken even when neither file exists, so the first save writes global data only
  // once a "g." variable changes.
  m_lastGlobals = variablesWithPrefix(m_engine.variables(), "g.");
  m_globalsWritten = true;
}

void CSaveData::loadGlobal() {
  CSerializer::Image image;
  CSerializer in;
  // attach, select and get also return true on failure; a missing read-marks field leaves the
  // marks as they are.
  if (readFile(kGlobalName, CSaveFile::TYPE_GLOBAL, image) || in.attach(image)) return;
  std::map<std::string, std::string> marks;
  if (!in.select(kFieldReadMarks) && !in.get(marks)) m_engine.scripts().setReadMarks(unpackReadMarks(marks));
  std::map<std::string, std::string> globals;
  if (in.select(kFieldGlobals) || in.get(globals)) return;
  // Names without the "g." prefix are skipped, so this file sets only global variables.
  for (const auto& [name, value] : globals)
    if (hasPrefix(name, "g.")) m_engine.variables().setString(name, value);
}

void CSaveData::loadSystem() {
  CSerializer::Image image;
  CSerializer in;
  if (readFile(kSystemName, CSaveFile::TYPE_SYSTEM, image) || in.attach(image)) return;
  std::map<std::string, std::string> system;
  if (!in.select(kFieldSystemVariables) && !in.get(system)) {
    for (const auto& [name, value] : system)
      if (hasPrefix(name, "s.")) m_engine.variables().setString(name, value);
    // The mode status variables describe this run, which starts with every mode off.
    CSystemVariables::clearModeStatus(m_engine.variables());
  }
  IRoleInput* input = m_engine.roleInput();
  if (!input) return;
  // The key configuration is read back only when both the input and its field exist; a missing
  // mouse field keeps the current setting.
  if (ISerializable* keys = input->keyConfiguration(); keys && !in.select(kFieldKeyConfig, true)) {
    keys->deserialize(in);
    in.endObject();
  }
  std::int32_t mouse = 0;
  if (!in.select(kFieldMouse) && !in.get(mouse)) input->setMouseSetting(mouse);
}

bool CSaveData::load(bool saveGlobalFirst, const std::string& file, bool showAtOnce) {
  // This writes only the global and system data, so they are kept before the game state is
  // replaced.
  if (saveGlobalFirst) save(false, true, "");
  CSerializer::Image image;
  if (!CSaveStorage::isValidName(file)) {
    m_engine.log(1, "セーブデータのファイル名が不正です: %s", file.c_str());
    return true;
  }
  if (readFile(file, CSaveFile::TYPE_GAME, image)) return true;
  if (!CSaveChunks::isSaveState(image)) {
    m_engine.log(1, "セーブデータ %s を読み込めません: %s", file.c_str(), "not a game save of this engine");
    return true;
  }
  // takePending's result is discarded here, before readSaveState, so restoreGame's own takePending
  // gets what this file's chunks leave.
  m_engineChunk.takePending();
  // The scene goes before the chunks are read: units that rebuild their part while
  // reading (the message layers) build it on the empty stage.
  if (m_engine.stage()) m_engine.stage()->discardLayers();
  if (m_engine.readSaveState(image)) return true;
  restoreGame();
  // With showAtOnce false, as loadTag passes when a transition is given, the caller shows the
  // scene.
  if (showAtOnce && m_engine.stage()) m_engine.stage()->commit();
  return false;
}

// The order matters: the engine's state first (settings the replayed tags consult),
// then the scene with the status locked, then the chunks that rebuild from what they
// read, and last the script positions, checked against the scripts as they are now.
void CSaveData::restoreGame() {
  std::optional<CEngineSaveChunk::TState> state = m_engineChunk.takePending();
  if (!state) m_engine.log(1, "%s", "スクリプトの位置が読み込めません。");
  // Without a state, the current caret's statuses are kept and put back after the replay.
  const int status = state ? state->caret.status : m_engine.caret().status;
  const int previous = state ? state->caret.previousStatus : m_engine.caret().previousStatus;
  if (state) m_engine.applySaveState(std::move(*state));
  // The locked status keeps tags that would wait, such as exec, from changing it during the
  // replay.
  m_engine.caret().status = IScriptHost::STATUS_LOCKED;
  replayLayerRecords();
  m_engine.afterLoad();
  repairPositions();
  m_engine.caret().status = status;
  m_engine.caret().previousStatus = previous;
}

void CSaveData::replayLayerRecords() {
  if (!m_engine.stage()) return;
  // The tags replayed below must not record themselves again; the records are kept.
  const CLayerRecords::Map records = m_engine.layerRecords().all();
  // Two passes: the creation tags (lyc, anime, video) of every layer first, then all others, so no
  // tag reaches a layer not yet created.
  for (const bool creation : {true, false}) {
    for (const auto& [id, blocks] : records) {
      for (const CScriptBlock& saved : blocks) {
        if (isLayerCreation(saved.name()) != creation) continue;
        // executeTag takes a mutable block, so each saved block is copied and the record stays
        // intact.
        CScriptBlock block = saved;
        m_engine.executeTag(block, true);
      }
    }
  }
}

void CSaveData::repairPositions() {
  m_repairs.clear();
  const auto repairOne = [this](CCaret& caret) {
    const TCaretRepair repair = repairCaret(m_engine.scripts(), caret);
    if (repair.result == TCaretRepair::REPAIRED)
      m_engine.log(1, "ロードデータを自己修復しました file:%s index:%d->%d", caret.file.c_str(), repair.from,
                   repair.to);
    else if (repair.result == TCaretRepair::FAILED)
      m_engine.log(1, "ロードデータの自己修復に失敗しました file:%s index:%d", caret.file.c_str(),
                   repair.from);
    m_repairs.push_back(repair);
  };
  // Call stack first and current caret last, the order lastRepairs documents.
  for (CCaret& caret : m_engine.mutableCallStack()) repairOne(caret);
  repairOne(m_engine.caret());
}

// ---------------------------------------------------------------------------
// Triggers and tags

void CSaveData::clickWaitAutosave() {
  // No click-wait autosave while skipping.
  if (m_engine.skipping()) return;
  // Mode 2 writes autosave.dat at each click wait; other modes still write the global and system
  // data when the "g." variables changed.
  save(false, false, m_engine.settings().autosaveMode == 2 ? kAutosaveName : "");
}

void CSaveData::closeAutosave() {
  // At close, mode 1 or 2 writes autosave.dat, and the global and system data are always written.
  save(true, true, m_engine.settings().autosaveMode != 0 ? kAutosaveName : "");
}

void CSaveData::registerTags() {
  m_engine.registerTag("save", [this](CScriptBlock& block, bool) { saveTag(block); });
  m_engine.registerTag("load", [this](CScriptBlock& block, bool) { loadTag(block); });
}

void CSaveData::saveTag(CScriptBlock& block) {
  const std::string& file = block.get("file");
  if (!file.empty() && !CSaveStorage::isValidName(file)) {
    m_engine.logBlock(1, block, "セーブデータのファイル名が不正です: %s", file.c_str());
    return;
  }
  // An empty file name forces only the global and system data.
  save(true, true, file);
}

void CSaveData::loadTag(CScriptBlock& block) {
  const bool transition = block.has("type");
  // With a type option, load leaves the scene unshown and the same block goes to the trans tag; a
  // failed load, or no registered trans tag, ends here.
  if (load(true, block.get("file"), !transition) || !transition) return;
  if (const IEventHost::TagHandler* trans = m_engine.tags().find("trans")) (*trans)(block, false);
}

}  // namespace velmora
