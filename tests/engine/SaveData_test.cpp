// Save files through the engine: the "save" and "load" tags over a real save folder,
// the global and system files, the autosave triggers, the repair of positions in
// changed scripts, and bad or lost files, which never cost what is already saved.
#include <filesystem>
#include <fstream>

#include "../platform/FileSizeLimit.h"
#include "EngineFixture.h"
#include "engine/CSaveData.h"
#include "save/CSaveFile.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Replaces EngineTest::SetUp. Each test gets its own folder under the temp directory, named after
// the process id and the test name, and the folder is emptied before and after. ini.NoSave is
// switched off here so that saves really write files.
class SaveDataTest : public EngineTest {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("velmora-save-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    CDynamicVariables::instance().setString("ini.Boot", "main.iet");
    CDynamicVariables::instance().setString("SaveDataPath", folder.string() + "/");
    CDynamicVariables::instance().setBool("ini.NoSave", false);
    enableLog(1);
    startEngine(CVelmora::Services());
  }
  void TearDown() override {
    // The engine goes first, because it writes its global data when it ends; removing the folder
    // before that would let those writes recreate it.
    EngineTest::TearDown();
    fs::remove_all(folder);
  }

  // A script that saves and stops; a load resumes right after the save. (The test
  // variables have no "var" tag: tests set values directly.)
  ScriptBuilder savingScript() {
    return ScriptBuilder()
        .tag("save", {{"file", "slot1.dat"}})
        .tag("record", {{"after", "save"}})
        .tag("stop");
  }
  // Writes straight into the map, because the test variables have no "var" tag.
  void setVariable(const std::string& name, const std::string& value) { vars->main[name] = value; }
  bool loggedPart(const std::string& part) const {
    for (const std::string& line : logLines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  std::string path(const std::string& name) const { return (folder / name).string(); }
  // Gives an empty vector when the file cannot be opened.
  std::vector<char> bytesOf(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  void writeBytes(const std::string& name, const std::vector<char>& bytes) const {
    std::ofstream(path(name), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Returns true when the load fails and false when it succeeds.
  bool load(const std::string& name) { return engine->saveData().load(false, name); }

  fs::path folder;
};

TEST_F(SaveDataTest, SaveAndLoadRestoreVariablesPositionAndSettingsButNotOtherScopes) {
  addScript("main.iet", ScriptBuilder()
                            .tag("autosave", {{"allow", "2"}})
                            .tag("save", {{"file", "slot1.dat"}})
                            .tag("record", {{"after", "save"}})
                            .tag("stop"));
  setVariable("f.score", "42");
  setVariable("t.scratch", "1");
  setVariable("g.seen", "1");
  bootAndRun(1);
  ASSERT_TRUE(fs::exists(path("slot1.dat")));
  ASSERT_TRUE(fs::exists(path("saveg.dat")));
  ASSERT_TRUE(fs::exists(path("system.dat")));

  // Everything changes after the save.
  setVariable("f.score", "0");
  setVariable("f.later", "1");
  setVariable("g.seen", "2");
  // The settings and the caret are changed so the load can be seen restoring them. Index 2 is the
  // save tag, which is the last block the caret ran.
  engine->settings().autosaveMode = 0;
  engine->caret().index = 0;
  recorded.clear();

  ASSERT_FALSE(load("slot1.dat"));
  EXPECT_EQ(vars->main["f.score"], "42");
  EXPECT_EQ(vars->main.count("f.later"), 0u);
  // t. variables are dropped by the load, even though they were set before the save.
  EXPECT_EQ(vars->main.count("t.scratch"), 0u);
  EXPECT_EQ(vars->main["g.seen"], "2");  // global progress is never taken back
  EXPECT_EQ(engine->settings().autosaveMode, 2);
  EXPECT_EQ(engine->caret().index, 2);
  // The script resumes after the save tag, so "after=save" is recorded exactly once.
  run(1);
  EXPECT_EQ(recorded, std::vector<std::string>{"after=save"});
}

TEST_F(SaveDataTest, SaveWithoutFileWritesOnlyTheGlobalAndSystemFiles) {
  addScript("main.iet", ScriptBuilder().tag("save").tag("stop"));
  bootAndRun(1);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Sorted so the check does not depend on the order of directory entries.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"saveg.dat", "system.dat"}));
}

TEST_F(SaveDataTest, GlobalAndSystemDataComeBackAtTheNextBoot) {
  addScript("main.iet", ScriptBuilder().tag("stop"));
  bootAndRun(1);
  setVariable("g.ending", "3");
  setVariable("s.bgmvol", "400");
  setVariable("f.game", "1");
  // A save without a file name writes only the global and system files, which hold g. and s. but
  // not f.
  ASSERT_FALSE(engine->saveData().save(false, true, ""));

  vars->main.clear();
  ASSERT_FALSE(engine->boot(false));
  EXPECT_EQ(vars->main["g.ending"], "3");
  EXPECT_EQ(vars->main["s.bgmvol"], "400");
  EXPECT_EQ(vars->main.count("f.game"), 0u);
}

// Only mode 2 with command skip off writes the autosave when the engine enters a click wait.
TEST_F(SaveDataTest, AutosaveAtClickWaitsOnlyInModeTwoAndNotWhileSkipping) {
  addScript("main.iet", ScriptBuilder().tag("stop"));
  bootAndRun(1);
  struct {
    int mode;
    bool skip;
    bool written;
  } const cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {2, false, true}};
  for (const auto& c : cases) {
    // Removed before each case, so the check sees only that case's write.
    fs::remove(path(CSaveData::kAutosaveName));
    engine->settings().autosaveMode = c.mode;
    engine->setCommandSkip(c.skip, true);
    // Passing through RUN first makes each case a new entry into the click wait.
    engine->setStatus(IScriptHost::STATUS_RUN);
    engine->setStatus(IScriptHost::STATUS_CLICK_WAIT);
    EXPECT_EQ(fs::exists(path(CSaveData::kAutosaveName)), c.written)
        << "mode " << c.mode << " skip " << c.skip;
  }
  // The window's close saves in modes 1 and 2.
  fs::remove(path(CSaveData::kAutosaveName));
  engine->settings().autosaveMode = 1;
  engine->requestAutosave();
  EXPECT_TRUE(fs::exists(path(CSaveData::kAutosaveName)));
}

// The saved place is the block the caret ran last; the scripts change before the load.
TEST_F(SaveDataTest, ChangedScriptsAreRepairedWithTheirLogLines) {
  const auto original = [] {
    return ScriptBuilder()
        .tag("record", {{"n", "1"}})
        .tag("record", {{"n", "2"}})
        .tag("save", {{"file", "slot1.dat"}})
        .tag("record", {{"n", "3"}})
        .tag("stop");
  };
  struct TCase {
    const char* what;
    std::function<void(ScriptBuilder&)> edit;  // the script as it is at the load
    bool removeFile;
    int index;  // the caret's index after the load
    const char* log;
  };
  const TCase cases[] = {
      {"unchanged",
       [](ScriptBuilder& b) {
         b = ScriptBuilder()
                 .tag("record", {{"n", "1"}})
                 .tag("record", {{"n", "2"}})
                 .tag("save", {{"file", "slot1.dat"}})
                 .tag("record", {{"n", "3"}})
                 .tag("stop");
       },
       false, 3, nullptr},
      {"lines inserted before",
       [](ScriptBuilder& b) {
         // Two lines are added in front, which moves the save from 3 to 5, and the repair follows
         // it there.
         b = ScriptBuilder()
                 .tag("record", {{"n", "0"}})
                 .tag("record", {{"n", "0b"}})
                 .tag("record", {{"n", "1"}})
                 .tag("record", {{"n", "2"}})
                 .tag("save", {{"file", "slot1.dat"}})
                 .tag("record", {{"n", "3"}})
                 .tag("stop");
       },
       false, 5, "ロードデータを自己修復しました file:main.iet index:3->5"},
      {"saved block deleted",
       [](ScriptBuilder& b) {
         // The save tag is gone, so the repair fails and the caret keeps the saved index 3.
         b = ScriptBuilder().tag("record", {{"n", "1"}}).tag("record", {{"n", "3"}}).tag("stop");
       },
       false, 3, "ロードデータの自己修復に失敗しました file:main.iet index:3"},
      {"file removed", nullptr, true, 3, "ロードデータの自己修復に失敗しました file:main.iet index:3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh engine and rewrites slot1.dat. recorded and logLines are
    // fixture members, so they carry over between cases.
    startEngine(CVelmora::Services());
    addScript("main.iet", original());
    bootAndRun(1);
    ASSERT_TRUE(fs::exists(path("slot1.dat")));
    // A fresh engine stands for the next run of the game with its scripts as they are now.
    startEngine(CVelmora::Services());
    if (c.edit) {
      ScriptBuilder edited;
      c.edit(edited);
      addScript("main.iet", edited);
    }
    // The boot may fail only in the case where main.iet was never added.
    ASSERT_FALSE(engine->boot(false) && !c.removeFile);
    // Cleared so that only lines from the load are checked.
    logLines.clear();
    ASSERT_FALSE(load("slot1.dat"));
    EXPECT_EQ(engine->caret().index, c.index);
    if (c.log) {
      EXPECT_TRUE(loggedPart(c.log)) << (logLines.empty() ? "no log" : logLines[0]);
    } else {
      EXPECT_FALSE(loggedPart("ロードデータ"));
    }
  }
}

TEST_F(SaveDataTest, BadFilesFailTheLoadWithALogLineAndChangeNothing) {
  addScript("main.iet", savingScript());
  setVariable("f.score", "42");
  bootAndRun(1);
  const std::vector<char> good = bytesOf("slot1.dat");
  // Covers half a save, an empty file, bytes in another file format, and a global file, which has
  // the right kind of format but the wrong content.
  const struct {
    const char* what;
    std::vector<char> bytes;
  } cases[] = {
      {"truncated", std::vector<char>(good.begin(), good.begin() + good.size() / 2)},
      {"empty", {}},
      {"foreign", std::vector<char>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0}},
      {"a global file in its place", bytesOf("saveg.dat")},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A name per case: the log folds a line that repeats the one before.
    const std::string name = "bad" + std::to_string(n++) + ".dat";
    writeBytes(name, c.bytes);
    // f.score is set to 7 before each case, so an unchanged 7 shows the bad file changed nothing.
    setVariable("f.score", "7");
    const int index = engine->caret().index;
    logLines.clear();
    EXPECT_TRUE(load(name)) << c.what;
    EXPECT_TRUE(loggedPart(name)) << c.what;
    EXPECT_EQ(vars->main["f.score"], "7") << c.what;
    EXPECT_EQ(engine->caret().index, index) << c.what;
  }
  // A missing file fails, and so does a name that leads out of the save folder.
  EXPECT_TRUE(load("missing.dat"));
  EXPECT_TRUE(load("../outside.dat"));
}

TEST_F(SaveDataTest, ADamagedSaveFallsBackToItsPreviousVersion) {
  addScript("main.iet", savingScript());
  setVariable("f.score", "42");
  bootAndRun(1);  // first save: f.score 42
  setVariable("f.score", "43");
  ASSERT_FALSE(engine->saveData().save(false, false, "slot1.dat"));  // the 42 stays as slot1.dat.bak
  std::vector<char> damaged = bytesOf("slot1.dat");
  // Cutting 3 bytes off the end damages the new file. The load then falls back to the backup
  // holding 42 and still counts as success.
  damaged.resize(damaged.size() - 3);
  writeBytes("slot1.dat", damaged);
  logLines.clear();

  ASSERT_FALSE(load("slot1.dat"));
  EXPECT_EQ(vars->main["f.score"], "42");
  EXPECT_TRUE(loggedPart("セーブデータ slot1.dat は壊れています"));
}

TEST_F(SaveDataTest, AFullDiskFailsTheSaveWithALogLineAndKeepsTheOldFile) {
  addScript("main.iet", savingScript());
  setVariable("f.score", "42");
  bootAndRun(1);
  const std::vector<char> before = bytesOf("slot1.dat");
  setVariable("f.score", "99");
  // The 2000 extra variables make the new save larger than the old file.
  for (int i = 0; i < 2000; ++i) setVariable("f.filler" + std::to_string(i), std::to_string(i * 7919));
  logLines.clear();
  {
    // The limit applies for this block only. It is set to the old file's length, so the larger
    // save cannot be written.
    FileSizeLimit full(static_cast<rlim_t>(before.size()));
    EXPECT_TRUE(engine->saveData().save(false, false, "slot1.dat"));
  }
  EXPECT_TRUE(loggedPart("セーブデータ slot1.dat を書き込めません"));
  // The failed write leaves the old file byte for byte as it was.
  EXPECT_EQ(bytesOf("slot1.dat"), before);
  ASSERT_FALSE(load("slot1.dat"));
  EXPECT_EQ(vars->main["f.score"], "42");
}

TEST_F(SaveDataTest, NoSaveWritesNothingButLoadsStillWork) {
  addScript("main.iet", savingScript());
  setVariable("f.score", "42");
  bootAndRun(1);
  CDynamicVariables::instance().setBool("ini.NoSave", true);
  startEngine(CVelmora::Services());
  addScript("main.iet", savingScript());
  ASSERT_FALSE(engine->boot(false));
  // Removed so that its absence after the save proves that nothing was written.
  fs::remove(path("saveg.dat"));
  // With NoSave on, the save reports success yet writes no file.
  EXPECT_FALSE(engine->saveData().save(true, true, "slot2.dat"));
  EXPECT_FALSE(fs::exists(path("slot2.dat")));
  EXPECT_FALSE(fs::exists(path("saveg.dat")));
  // The slot written before NoSave still loads.
  EXPECT_FALSE(load("slot1.dat"));
}

}  // namespace
}  // namespace velmora::test
