// The start-up sequence against temporary game folders: defaults and overrides of
// "system.ini", the charset switch, the pack path, the game folder, the screen-saver
// protocol, the save directory, the single-instance rule and the boot-failure text.
#include "shell/CApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file/CPackFile.h"
#include "file/CPackWriter.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "file/FileHelpers.h"
#include "shell/CDynamicVariables.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Turns every '/' into '\', the separator the engine stores. For example, "/tmp/x/bin" becomes
// "\tmp\x\bin".
std::string engineForm(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

class CApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousDirectory = fs::current_path();
    // mkdtemp rewrites the XXXXXX in place and returns nullptr on failure, so the pattern must be
    // a writable array.
    char pattern[] = "/tmp/velmora-app-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::create_directories(m_root / "bin");
    // The executable's folder is the default game folder, and the file itself is the last
    // pack-path fallback.
    writeFile("bin/game.exe", "not really a program");
  }
  void TearDown() override {
    // startup may switch the default charset and change the working directory. Both are restored
    // before the temporary tree is removed.
    CDynamicVariables::destroyInstance();
    setDefaultCharset(CharsetUtf8);
    fs::current_path(m_previousDirectory);
    fs::remove_all(m_root);
  }

  void writeFile(const std::string& relative, const std::string& content) {
    fs::create_directories((m_root / relative).parent_path());
    std::ofstream(m_root / relative, std::ios::binary) << content;
  }

  CApplication::SystemInputs inputs(std::vector<std::string> arguments = {}) {
    CApplication::SystemInputs in;
    in.executablePath = (m_root / "bin" / "game.exe").string();
    in.arguments = std::move(arguments);
    // Only CSIDL 26 maps to a folder; every other value gives an empty string, which the
    // save-directory cases rely on.
    in.specialFolderPath = [this](int csidl) {
      return csidl == 26 ? (m_root / "appdata").string() : std::string();
    };
    // The single-instance locks live under the temporary root, so runs do not see each other's
    // locks.
    in.lockDirectory = m_root.string();
    // Each box is recorded as "caption|text", with "|error" added when the error flag is set.
    in.messageBox = [this](const std::string& caption, const std::string& text, bool error) {
      m_boxes.push_back(caption + "|" + text + (error ? "|error" : ""));
    };
    return in;
  }

  std::string bin() const { return engineForm((m_root / "bin").string()); }
  CDynamicVariables& store() { return CDynamicVariables::instance(); }

  fs::path m_root;
  fs::path m_previousDirectory;
  std::vector<std::string> m_boxes;
};

TEST_F(CApplicationTest, WithoutSystemIniTheDefaultsStand) {
  CApplication app(inputs());
  ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
  EXPECT_EQ(store().getInt("ini.Width"), 800);
  EXPECT_EQ(store().getInt("ini.Height"), 600);
  EXPECT_EQ(store().getString("ini.Boot"), "main.iet");
  EXPECT_EQ(store().getString("ini.Charset"), "SHIFT_JIS");
  EXPECT_EQ(defaultCharset(), CharsetShiftJis);
  EXPECT_EQ(store().getInt("ini.DebugMode"), 0);
  EXPECT_EQ(store().getInt("ini.SavePathCSIDL"), -1);
  // Only the presence of FontCacheSize is checked, not its default value.
  EXPECT_TRUE(store().has("ini.FontCacheSize"));
  EXPECT_EQ(store().getString("ApplicationPath"), bin() + "\\game.exe");
  EXPECT_EQ(store().getString("GameDataPath"), bin());
  EXPECT_EQ(store().getString("SaveDataPath"), bin());
  // startup makes the game folder the current directory.
  EXPECT_EQ(fs::current_path(), m_root / "bin");
  EXPECT_EQ(app.packPath(), bin() + "\\game.exe");
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CApplicationTest, WindowsSectionOverridesTheDefaults) {
  struct Case {
    const char* line;
    const char* key;
    std::string expected;  // the store value as text
  };
  // The cases show several parsing rules. An empty value keeps the default. SIDECUT is false for
  // "abc" and true for "2". CHARSET is stored uppercased but otherwise as written. BOOT is
  // trimmed. "5x" reads as 5, and negative numbers are accepted.
  const Case cases[] = {
      {"WIDTH=1280", "ini.Width", "1280"},
      {"WIDTH=", "ini.Width", "800"},
      {"SIDECUT=abc", "ini.SideCut", "0"},
      {"SIDECUT=2", "ini.SideCut", "1"},
      {"CHARSET=utf-8", "ini.Charset", "UTF-8"},
      {"CHARSET=UTF8", "ini.Charset", "UTF8"},
      {"CHARSET=", "ini.Charset", "SHIFT_JIS"},
      {"BOOT= first.iet ", "ini.Boot", "first.iet"},
      {"FONT_CACHE_SIZE=12", "ini.FontCacheSize", "12"},
      {"SAVEPATH_CSIDL=5x", "ini.SavePathCSIDL", "5"},
      {"DEBUG_LEVEL=-3", "ini.DebugLevel", "-3"},
  };
  for (const Case& c : cases) {
    // WIDTH=1 under [OTHER] must be ignored; otherwise "WIDTH=" would not fall back to 800.
    writeFile("bin/system.ini", std::string("[OTHER]\nWIDTH=1\n[WINDOWS]\n") + c.line + "\n");
    CApplication app(inputs());
    ASSERT_EQ(app.startup(), CApplication::Outcome::Continue) << c.line;
    const std::string key = c.key;
    std::string actual = store().getString(key);
    // Each key is read by its type, because the store's text form of a bool or int is not the one
    // these cases compare.
    if (key == "ini.SideCut") actual = store().getBool(key) ? "1" : "0";
    if (key == "ini.Width" || key == "ini.FontCacheSize" || key == "ini.SavePathCSIDL" ||
        key == "ini.DebugLevel")
      actual = std::to_string(store().getInt(key));
    EXPECT_EQ(actual, c.expected) << c.line;
    // Only "utf-8" switches the charset; "UTF8" without the hyphen is stored but leaves Shift_JIS
    // in force.
    const bool utf8 = std::string(c.line) == "CHARSET=utf-8";
    EXPECT_EQ(defaultCharset(), utf8 ? CharsetUtf8 : CharsetShiftJis) << c.line;
    app.shutdown();
  }
}

TEST_F(CApplicationTest, SystemIniTextEncodingDecidesTheLeadByteTest) {
  // In Shift_JIS 0x95 0x5C is one character, so "]" closes the section name; read as
  // UTF-8 the backslash would escape it and swallow the WINDOWS section.
  writeFile("bin/system.ini", "[\x95\x5C]\nA=1\n[WINDOWS]\nWIDTH=1024\n");
  {
    CApplication app(inputs());
    ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
    EXPECT_EQ(store().getInt("ini.Width"), 1024);
    app.shutdown();
  }
  // UTF-8 with a byte-order mark and multi-byte text.
  writeFile("bin/system.ini",
            "\xEF\xBB\xBF[WINDOWS]\nWIDTH=1024\nBOOT=\xE9\x96\x8B\xE5\xA7\x8B.iet\nCHARSET=UTF-8\n");
  CApplication app(inputs());
  ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
  EXPECT_EQ(store().getInt("ini.Width"), 1024);
  EXPECT_EQ(store().getString("ini.Boot"), "\xE9\x96\x8B\xE5\xA7\x8B.iet");
}

TEST_F(CApplicationTest, PathsAreStoredInTheEngineCharset) {
  const std::string folder = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";  // "game" in katakana, UTF-8
  fs::create_directories(m_root / folder);
  {
    // The game folder comes from the argument. Without a system.ini the charset stays Shift_JIS,
    // so the stored path holds the folder name converted to it, in backslash form.
    CApplication app(inputs({(m_root / folder).string()}));
    ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
    EXPECT_EQ(store().getString("GameDataPath"), engineForm(m_root.string()) + "\\\x83\x51\x81\x5B\x83\x80");
    app.shutdown();
  }
  writeFile(folder + "/system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
  CApplication app(inputs({(m_root / folder).string()}));
  ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
  // With CHARSET=UTF-8 in the folder's own system.ini, the stored path keeps the name's UTF-8
  // bytes.
  EXPECT_EQ(store().getString("GameDataPath"), engineForm((m_root / folder).string()));
}

// A folder name with a character that Shift_JIS lacks still names that folder: the
// archive in it is found, saves go into it, and the boot-failure box shows it as it is.
TEST_F(CApplicationTest, FolderNamesOutsideTheCharsetStillNameTheirFolders) {
  const std::string folder = "jos\xC3\xA9";  // the e with an acute accent is no Shift_JIS
  fs::create_directories(m_root / folder);
  CPackWriter writer;
  writer.add("main.iet", "[exit]\n");
  std::FILE* out = std::fopen((m_root / folder / "root.pfs").string().c_str(), "wb");
  ASSERT_NE(out, nullptr);
  // write returns an empty string when it succeeds.
  EXPECT_EQ(writer.write(out, 9), "");
  std::fclose(out);
  writeFile(folder + "/system.ini", "[WINDOWS]\nSAVEPATH=save\n");
  CApplication app(inputs({(m_root / folder).string()}));
  ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
  ASSERT_EQ(defaultCharset(), CharsetShiftJis);
  EXPECT_TRUE(fs::is_directory(m_root / folder / "save"));
  CFile plain;
  // Both open calls and createFileForWrite return false on success, as the file checks that follow
  // confirm. So the Shift_JIS-form path still reaches a folder whose name Shift_JIS cannot hold.
  EXPECT_FALSE(plain.open((store().getString("GameDataPath") + "\\system.ini").c_str()));
  CVelmoraPackFile packed;
  EXPECT_FALSE(packed.open("main.iet"));
  EXPECT_FALSE(createFileForWrite(store().getString("SaveDataPath") + "\\a.dat", nullptr, CharsetShiftJis));
  EXPECT_TRUE(fs::exists(m_root / folder / "save" / "a.dat"));
  const std::string text =
      CApplication::bootFailureText(app.packPath(), store().getString("GameDataPath"),
                                    store().getString("SaveDataPath"), "main.iet", CharsetShiftJis);
  // The boot-failure text shows native paths with '/' and the folder name as it is on disk.
  EXPECT_NE(text.find((m_root / folder).string() + "/root.pfs <OK>"), std::string::npos) << text;
  EXPECT_NE(text.find("\nセーブディレクトリ: " + (m_root / folder / "save").string() + "\n"),
            std::string::npos)
      << text;
  // The pack cache is cleared so that later tests do not see this archive after the folder is
  // removed.
  CPackFile::clearCache();
}

TEST_F(CApplicationTest, PackPathChoice) {
  fs::create_directories(m_root / "empty");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> remove;
    std::string expected;
  };
  // The pack path is chosen in this order: the executable's name with ".pfs", then root.pfs beside
  // it, then the executable itself. A game-folder argument uses that folder's root.pfs. If that
  // folder holds none, the executable is chosen even though bin/game.pfs exists.
  const Case cases[] = {
      {{}, {}, bin() + "\\game.pfs"},
      {{}, {"bin/game.pfs"}, bin() + "\\root.pfs"},
      {{}, {"bin/game.pfs", "bin/root.pfs"}, bin() + "\\game.exe"},
      {{(m_root / "folder").string()}, {}, engineForm((m_root / "folder/root.pfs").string())},
      {{(m_root / "empty").string()}, {}, bin() + "\\game.exe"},
  };
  for (const Case& c : cases) {
    // All three archives are rewritten each time because earlier cases delete some of them.
    for (const char* archive : {"bin/game.pfs", "bin/root.pfs", "folder/root.pfs"})
      writeFile(archive, "pack");
    for (const std::string& gone : c.remove) fs::remove(m_root / gone);
    CApplication app(inputs(c.arguments));
    ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
    EXPECT_EQ(app.packPath(), c.expected);
    app.shutdown();
  }
}

TEST_F(CApplicationTest, GameFolderComesFromTheFirstPositionalDirectory) {
  writeFile("mygame/system.ini", "[WINDOWS]\nWIDTH=640\n");
  fs::current_path(m_root);
  // The relative "mygame/" resolves against the current directory despite its trailing slash.
  // "-fsr" is stored under "fsr", without the dash.
  CApplication app(inputs({"mygame/", "-fsr"}));
  ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
  EXPECT_EQ(store().getString("GameDataPath"), engineForm((m_root / "mygame").string()));
  EXPECT_EQ(store().getInt("ini.Width"), 640);
  EXPECT_EQ(fs::current_path(), m_root / "mygame");
  EXPECT_EQ(store().getMap("ApplicationArguments").count("fsr"), 1u);
  app.shutdown();

  // A positional word that is not a directory leaves the executable's folder.
  CApplication other(inputs({"no-such-folder"}));
  ASSERT_EQ(other.startup(), CApplication::Outcome::Continue);
  EXPECT_EQ(store().getString("GameDataPath"), bin());
  other.shutdown();

  // An unknown executable path leaves the current folder, not the file-system root.
  auto unknown = inputs();
  unknown.executablePath.clear();
  fs::current_path(m_root / "mygame");
  CApplication lost(unknown);
  ASSERT_EQ(lost.startup(), CApplication::Outcome::Continue);
  EXPECT_EQ(store().getString("GameDataPath"), engineForm((m_root / "mygame").string()));
  // A width of 640 shows that the current folder's system.ini was read.
  EXPECT_EQ(store().getInt("ini.Width"), 640);
}

TEST_F(CApplicationTest, ScreenSaverProtocol) {
  struct Case {
    bool screenSaver;
    std::vector<std::string> arguments;
    CApplication::Outcome outcome;
    bool notice;
  };
  // With SCREEN_SAVER on, no argument shows a notice and exits. -p or -P exits silently, and -S or
  // -s, in either case, continues. With it off, no argument continues.
  const Case cases[] = {
      {true, {}, CApplication::Outcome::Exit, true},
      {true, {"-p", "1234"}, CApplication::Outcome::Exit, false},
      {true, {"-P"}, CApplication::Outcome::Exit, false},
      {true, {"-S"}, CApplication::Outcome::Continue, false},
      {true, {"-s"}, CApplication::Outcome::Continue, false},
      {false, {}, CApplication::Outcome::Continue, false},
  };
  for (const Case& c : cases) {
    writeFile("bin/system.ini", std::string("[WINDOWS]\nSCREEN_SAVER=") + (c.screenSaver ? "1" : "0") +
                                    "\nSCREEN_SAVER_TITLE=Settings \x95\x5C\n");
    m_boxes.clear();
    CApplication app(inputs(c.arguments));
    EXPECT_EQ(app.startup(), c.outcome) << ::testing::PrintToString(c.arguments);
    if (c.notice) {
      ASSERT_EQ(m_boxes.size(), 1u);
      EXPECT_EQ(m_boxes[0], "|Settings \xE8\xA1\xA8");  // empty caption, title in UTF-8
    } else {
      EXPECT_TRUE(m_boxes.empty());
    }
    app.shutdown();
  }
}

TEST_F(CApplicationTest, SaveDirectory) {
  struct Case {
    std::string lines;
    std::string expected;
    bool created;
  };
  const std::string appData = engineForm((m_root / "appdata").string());
  // CSIDL 26 puts SAVEPATH under the app-data folder, and no CSIDL or a negative one puts it under
  // the game folder. A backslash makes nested folders. NO_SAVE=1 stores the path but creates
  // nothing. Without SAVEPATH the game folder itself is used, whatever CSIDL says.
  const Case cases[] = {
      {"SAVEPATH=save\nSAVEPATH_CSIDL=26\n", appData + "\\save", true},
      {"SAVEPATH=save\n", bin() + "\\save", true},
      {"SAVEPATH=deep\\er\nSAVEPATH_CSIDL=-5\n", bin() + "\\deep\\er", true},
      {"SAVEPATH=nosave\nNO_SAVE=1\n", bin() + "\\nosave", false},
      // No folder stands for 99: the saves stay under the game, never at the root.
      {"SAVEPATH=odd\nSAVEPATH_CSIDL=99\n", bin() + "\\odd", true},
      {"SAVEPATH_CSIDL=26\n", bin(), true},
  };
  for (const Case& c : cases) {
    writeFile("bin/system.ini", "[WINDOWS]\n" + c.lines);
    CApplication app(inputs());
    ASSERT_EQ(app.startup(), CApplication::Outcome::Continue) << c.lines;
    EXPECT_EQ(store().getString("SaveDataPath"), c.expected) << c.lines;
    std::string native = c.expected;
    for (char& ch : native)
      if (ch == '\\') ch = '/';
    EXPECT_EQ(fs::is_directory(native), c.created) << c.lines;
    // Preparing the directory must not leave a "dummy" file behind.
    EXPECT_FALSE(fs::exists(native + "/dummy"));
    app.shutdown();
  }
}

// Making the save directory never costs a file of the game's own: with no SAVEPATH
// the save directory is the game folder, which may hold a "dummy" in any case.
TEST_F(CApplicationTest, PreparingTheSaveDirectoryKeepsAnExistingDummyFile) {
  // Both spellings are tried, and each file is removed before the next round so that only one
  // exists at a time.
  for (const char* name : {"dummy", "DUMMY"}) {
    writeFile(std::string("bin/") + name, "the game's own");
    CApplication app(inputs());
    ASSERT_EQ(app.startup(), CApplication::Outcome::Continue) << name;
    std::ifstream kept(m_root / "bin" / name, std::ios::binary);
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "the game's own") << name;
    app.shutdown();
    fs::remove(m_root / "bin" / name);
  }
}

TEST_F(CApplicationTest, SecondInstanceExitsSilently) {
  // Even a name with spaces, slashes and ".." works as a lock: the second instance sees it, and
  // the third, after shutdown, does not.
  writeFile("bin/system.ini", "[WINDOWS]\nPREVENT_MULTIPLE_PROCESS=velmora test/../instance\n");
  CApplication first(inputs());
  ASSERT_EQ(first.startup(), CApplication::Outcome::Continue);
  {
    CApplication second(inputs());
    EXPECT_EQ(second.startup(), CApplication::Outcome::Exit);
    EXPECT_TRUE(m_boxes.empty());
    // The store was destroyed on the way out.
    EXPECT_FALSE(CDynamicVariables::instance().has("ApplicationArguments"));
  }
  // Shutting down the first instance releases the lock, so a third one may start.
  first.shutdown();
  CApplication third(inputs());
  EXPECT_EQ(third.startup(), CApplication::Outcome::Continue);
}

TEST_F(CApplicationTest, BootFailureText) {
  writeFile("bin/game.pfs", "pack");
  // The ".000" and ".002" volumes are listed as " 0 2", while ".1000" is left out. Volume numbers
  // need not be contiguous.
  writeFile("bin/game.pfs.000", "patch");
  writeFile("bin/game.pfs.002", "patch");
  writeFile("bin/game.pfs.1000", "not a volume");
  const std::string root = m_root.string();
  // Paths appear in native form. The boot name, passed in Shift_JIS bytes, appears converted to
  // UTF-8.
  const std::string expected = "起動スクリプトの読み込みに失敗しました。\n\nパックファイルパス: " + root +
                               "/bin/game.pfs <OK>\nパッチファイル状況:  0 2\nホームディレクトリ: " + root +
                               "/bin\nセーブディレクトリ: " + root +
                               "/bin/save\n起動スクリプトパス: 開始.iet\n";
  EXPECT_EQ(CApplication::bootFailureText(bin() + "\\game.pfs", bin(), bin() + "\\save",
                                          "\x8A\x4A\x8E\x6E.iet", CharsetShiftJis),
            expected);
  const std::string missing =
      CApplication::bootFailureText(bin() + "\\none.pfs", bin(), bin(), "main.iet", CharsetUtf8);
  // A missing pack is marked <NG>, and the patch list is then empty.
  EXPECT_NE(missing.find("/bin/none.pfs <NG>\nパッチファイル状況: \n"), std::string::npos) << missing;

  CApplication app(inputs());
  ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
  // Both reports use the same caption and set the error flag. The boot-failure box carries the
  // same text as bootFailureText, while the window failure has fixed text.
  app.reportBootFailure();
  app.reportWindowFailure();
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].substr(0, m_boxes[0].find('|')), "起動エラー");
  EXPECT_NE(m_boxes[0].find("パッチファイル状況:  0 2\n"), std::string::npos);
  EXPECT_EQ(m_boxes[0].substr(m_boxes[0].size() - 6), "|error");
  EXPECT_EQ(
      m_boxes[1],
      "起動エラー|"
      "ウィンドウの生成に失敗しました。\nデスクトップ解像度が低すぎることが原因の可能性があります。|error");
}

TEST_F(CApplicationTest, SystemIniMayComeFromTheRootArchive) {
  CPackWriter writer;
  writer.add("system.ini", "[WINDOWS]\nWIDTH=1024\n");
  std::FILE* out = std::fopen((m_root / "bin" / "game.pfs").string().c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(writer.write(out, 9), "");
  std::fclose(out);
  CApplication app(inputs());
  ASSERT_EQ(app.startup(), CApplication::Outcome::Continue);
  EXPECT_EQ(app.packPath(), bin() + "\\game.pfs");
  // The chosen pack becomes the root archive, which is why system.ini can be read from inside it.
  EXPECT_EQ(CPackFile::rootArchiveName(), app.packPath());
  // No loose system.ini exists, so the width of 1024 can only come from the archive.
  EXPECT_EQ(store().getInt("ini.Width"), 1024);
  CPackFile::clearCache();
}

}  // namespace
}  // namespace velmora
