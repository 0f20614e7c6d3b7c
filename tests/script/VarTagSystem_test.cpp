// The var tag's time, system and file functions.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "VarTagTestHost.h"
#include "file/Charset.h"
#include "platform/FontCatalog.h"

namespace velmora {
namespace {

// Runs a test body in UTC and puts the previous zone back afterwards.
class UtcZone {
 public:
  // Remembers whether TZ was set, and its value, before forcing UTC. tzset makes the C library
  // reread TZ, so local-time conversions in the code under test use UTC.
  UtcZone() {
    const char* zone = std::getenv("TZ");
    m_hadZone = zone != nullptr;
    if (m_hadZone) m_zone = zone;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // Puts TZ back, or removes it if it was unset, and calls tzset again so that later tests see the
  // original zone.
  ~UtcZone() {
    if (m_hadZone)
      setenv("TZ", m_zone.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool m_hadZone = false;
  std::string m_zone;
};

// A scratch save directory, set as SaveDataPath for the test's lifetime.
class SaveDirectory {
 public:
  // A random suffix keeps repeated or parallel runs from sharing a folder. The previous
  // SaveDataPath is saved so the destructor can restore it.
  SaveDirectory() {
    m_path =
        std::filesystem::temp_directory_path() / ("velmora_vartag_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(m_path);
    m_previous = testConfiguration().getString("SaveDataPath");
    testConfiguration().setString("SaveDataPath", m_path.string());
  }
  // remove_all takes an error_code, so a failed cleanup cannot throw from the destructor.
  ~SaveDirectory() {
    testConfiguration().setString("SaveDataPath", m_previous);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // Creates or truncates the file in binary mode and returns its full path. The stream is a
  // temporary, so the file is closed by the end of the statement and can be read at once.
  std::string write(const std::string& name, const std::string& content) const {
    const auto path = m_path / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

 private:
  std::filesystem::path m_path;
  std::string m_previous;
};

TEST(VarTagSystemTest, DateOfUnixTimeInUtc) {
  UtcZone utc;
  CVarTagTestHost host(CharsetUtf8);
  struct Case {
    const char* unixtime;
    int year, month, day, hour, minute, second;
  };
  // The cases cover the epoch, an ordinary time, 2147483647 (the largest signed 32-bit count), and
  // -1, one second before the epoch, which checks negative times.
  const Case cases[] = {
      {"0", 1970, 1, 1, 0, 0, 0},
      {"1580702706", 2020, 2, 3, 4, 5, 6},
      {"2147483647", 2038, 1, 19, 3, 14, 7},
      {"-1", 1969, 12, 31, 23, 59, 59},
  };
  for (const auto& c : cases) {
    // The date function writes one integer per field under the given name, such as d.year and
    // d.month.
    host.run({{"system", "date"}, {"name", "d"}, {"unixtime", c.unixtime}});
    EXPECT_EQ(host.variables().getInt("d.year"), c.year) << c.unixtime;
    EXPECT_EQ(host.variables().getInt("d.month"), c.month) << c.unixtime;
    EXPECT_EQ(host.variables().getInt("d.day"), c.day) << c.unixtime;
    EXPECT_EQ(host.variables().getInt("d.hour"), c.hour) << c.unixtime;
    EXPECT_EQ(host.variables().getInt("d.minute"), c.minute) << c.unixtime;
    EXPECT_EQ(host.variables().getInt("d.second"), c.second) << c.unixtime;
  }
}

TEST(VarTagSystemTest, NowUnixTimeAndOs) {
  CVarTagTestHost host(CharsetUtf8);
  // Reading the clock before and after the call brackets t, since the tag's clock has one-second
  // resolution.
  const auto before = static_cast<long long>(std::time(nullptr));
  host.run({{"system", "unixtime"}, {"name", "t"}});
  host.run({{"system", "date"}, {"name", "d"}});
  const auto after = static_cast<long long>(std::time(nullptr));
  const long long t = host.variables().getInt("t");
  EXPECT_GE(t, before);
  EXPECT_LE(t, after);
  std::time_t now = static_cast<std::time_t>(t);
  // Without unixtime, the date fields follow local time, so the year is compared with localtime of
  // the same instant.
  const std::tm local = *std::localtime(&now);
  EXPECT_EQ(host.variables().getInt("d.year"), local.tm_year + 1900);

  host.run({{"system", "os"}, {"name", "os"}});
  // The os function reports "windows" even on this host, which uses setenv and utime.
  EXPECT_EQ(host.get("os"), "windows");
}

TEST(VarTagSystemTest, ExeParametersFromTheCommandLine) {
  CConfiguration& settings = testConfiguration();
  const auto previous = settings.getMap("ApplicationArguments");
  // "fsr" stands for a flag with an empty value, and key "0" holds a path.
  settings.setMap("ApplicationArguments", {{"fsr", ""}, {"mode", "debug"}, {"0", "/games/demo"}});
  CVarTagTestHost host(CharsetUtf8);
  host.run({{"system", "get_exe_parameter"}, {"name", "arg"}});
  // Restored right after the run, before the assertions, so a failure does not leak the test
  // arguments.
  settings.setMap("ApplicationArguments", previous);
  EXPECT_EQ(host.get("arg.mode"), "debug");
  EXPECT_EQ(host.get("arg.0"), "/games/demo");
  // exists tells a present empty value from a missing variable; get returns "" for both.
  EXPECT_TRUE(host.exists("arg.fsr"));
  EXPECT_EQ(host.get("arg.fsr"), "");
}

// fontconfig sees only the fonts-vlgothic faces and the committed demo faces.
void useTestFonts(const SaveDirectory& folder) {
  // Adjacent literals join with the macro's expansion. The cache directory is the path of an empty
  // scratch file "keep" with ".cache" added, so the font cache stays inside the scratch folder.
  const std::string conf =
      "<?xml version=\"1.0\"?>\n<fontconfig>\n"
      "  <dir>/usr/share/fonts/truetype/vlgothic</dir>\n"
      "  <dir>" VELMORA_SOURCE_DIR
      "/games/demo/fonts</dir>\n"
      "  <cachedir>" +
      folder.write("keep", "") + ".cache</cachedir>\n</fontconfig>\n";
  // FONTCONFIG_FILE points fontconfig at this file. reloadFontCatalog is needed for the new
  // configuration to take effect in the running process.
  setenv("FONTCONFIG_FILE", folder.write("fonts.conf", conf).c_str(), 1);
  platform::reloadFontCatalog();
}

// Reads name.size, then name.0 up to size-1. A missing size reads as zero and gives an empty list.
std::vector<std::string> listed(CVarTagTestHost& host, const std::string& name) {
  std::vector<std::string> names;
  for (int i = 0; i < host.variables().getInt(name + ".size"); ++i)
    names.push_back(host.get(name + "." + std::to_string(i)));
  return names;
}

TEST(VarTagSystemTest, GetFontListsJapaneseFacesAndTheirVerticalTwins) {
  SaveDirectory folder;
  useTestFonts(folder);
  CVarTagTestHost host(CharsetUtf8);
  host.run({{"system", "get_font"}, {"name", "f"}});
  // Sorted by bytes; the Latin-only face is not listed; both names of a face are.
  EXPECT_EQ(listed(host, "f"), (std::vector<std::string>{"VL Gothic", "VL PGothic", u8"VL Pゴシック",
                                                         u8"VL ゴシック", "Velmora Gothic"}));
  host.run({{"system", "get_font"}, {"name", "m"}, {"monospace", "1"}});
  // Of these only the committed face has two advance widths (half and full), which
  // fontconfig counts as fixed pitch.
  EXPECT_EQ(listed(host, "m"), std::vector<std::string>{"Velmora Gothic"});
  // vertical puts "@" before every name. An explicit monospace of "0" gives the same five faces as
  // no monospace at all.
  host.run({{"system", "get_font"}, {"name", "v"}, {"vertical", "1"}, {"monospace", "0"}});
  EXPECT_EQ(listed(host, "v"), (std::vector<std::string>{"@VL Gothic", "@VL PGothic", u8"@VL Pゴシック",
                                                         u8"@VL ゴシック", "@Velmora Gothic"}));
  CVarTagTestHost sjis(CharsetShiftJis);
  // With a Shift_JIS host, the names come back in that encoding, so the sort order changes with
  // the bytes.
  sjis.run({{"system", "get_font"}, {"name", "s"}, {"vertical", "0"}});
  const std::vector<std::string> sjisNames = listed(sjis, "s");
  ASSERT_EQ(sjisNames.size(), 5u);
  EXPECT_EQ(sjisNames[3], fromUtf8(u8"VL ゴシック", CharsetShiftJis));  // Shift_JIS bytes sort after "P"
}

TEST(VarTagFilesTest, FileExistsInTheHomeAndSaveDirectories) {
  SaveDirectory save;
  const std::string absolute = save.write("present.dat", "x");
  CVarTagTestHost host(CharsetUtf8);
  struct Case {
    std::vector<std::pair<const char*, std::string>> parameters;
    const char* result;
  };
  // The cases show that file_exist is an alias, that save=1 resolves a relative name in
  // SaveDataPath, and that save=0 does not. An absolute path is found whatever save says, and an
  // empty name gives "0".
  const Case cases[] = {
      {{{"system", "file_exists"}, {"file", absolute}}, "1"},
      {{{"system", "file_exist"}, {"file", absolute}}, "1"},
      {{{"system", "file_exists"}, {"file", absolute + ".none"}}, "0"},
      {{{"system", "file_exists"}, {"file", "present.dat"}, {"save", "1"}}, "1"},
      {{{"system", "file_exist"}, {"file", "present.dat"}, {"save", "1"}}, "1"},
      {{{"system", "file_exists"}, {"file", "present.dat"}, {"save", "0"}}, "0"},
      {{{"system", "file_exists"}, {"file", "absent.dat"}, {"save", "1"}}, "0"},
      {{{"system", "file_exists"}, {"file", absolute}, {"save", "1"}}, "1"},
      {{{"system", "file_exists"}, {"file", ""}}, "0"},
  };
  const auto directory = std::filesystem::current_path();
  for (const auto& c : cases) {
    // A fresh block is built per case because the parameters are held in a vector, which run does
    // not accept.
    CScriptBlock block("var", 1);
    block.set("name", "r");
    for (const auto& [name, value] : c.parameters) block.set(name, value);
    CVarTag().execute(block, host);
    EXPECT_EQ(host.get("r"), c.result) << block.text();
  }
  // The lookups must not leave the working directory changed.
  EXPECT_EQ(std::filesystem::current_path(), directory);
}

TEST(VarTagFilesTest, FileUpdateTimeFormats) {
  UtcZone utc;
  SaveDirectory save;
  const std::string path = save.write("slot.dat", "data");
  // utimbuf holds access and modification times; both are set to the instant used in the date
  // test.
  utimbuf times{1580702706, 1580702706};  // 2020-02-03 04:05:06 UTC
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  struct Case {
    std::vector<std::pair<const char*, std::string>> parameters;
    const char* result;
  };
  // Two-letter tokens pad to two digits and one-letter tokens do not. Only the first "yyyy" is
  // replaced, and text without tokens passes unchanged. A relative name is looked up in the save
  // directory. A missing file gives noexist, or "" without it.
  const Case cases[] = {
      {{{"file", "slot.dat"}}, "2020/02/03 04:05:06"},
      {{{"file", "slot.dat"}, {"format", "yy-M-d h:m:s"}}, "20-2-3 4:5:6"},
      {{{"file", "slot.dat"}, {"format", "dd.MM.yyyy"}}, "03.02.2020"},
      {{{"file", "slot.dat"}, {"format", "yyyy yyyy"}}, "2020 yyyy"},
      {{{"file", "slot.dat"}, {"format", "plain"}}, "plain"},
      {{{"file", "missing.dat"}, {"noexist", "never"}}, "never"},
      {{{"file", "missing.dat"}}, ""},
  };
  CVarTagTestHost host(CharsetUtf8);
  for (const auto& c : cases) {
    // Presetting "before" shows that every case, including a missing file, overwrites the
    // variable.
    host.variables().setString("r", "before");
    CScriptBlock block("var", 1);
    block.set("system", "file_update_time");
    block.set("name", "r");
    for (const auto& [name, value] : c.parameters) block.set(name, value);
    CVarTag().execute(block, host);
    EXPECT_EQ(host.get("r"), c.result) << block.text();
  }
}

TEST(VarTagFilesTest, FileCrcFormats) {
  const std::string data = VELMORA_TEST_DATA;
  struct Case {
    std::string file;
    std::vector<std::pair<const char*, std::string>> flags;
    const char* result;
  };
  // By default the CRC is lowercase hex without padding. caps switches to uppercase and zerox adds
  // "0x". A "0" flag acts like an absent one, and a missing file gives "" even with zerox set.
  const Case cases[] = {
      {data + "/crc_ff.bin", {}, "ff"},  // CRC 0x000000FF: no leading zeros
      {data + "/crc_ff.bin", {{"caps", "1"}}, "FF"},
      {data + "/crc_ff.bin", {{"zerox", "1"}}, "0xff"},
      {data + "/crc_ff.bin", {{"zerox", "1"}, {"caps", "1"}}, "0xFF"},
      {data + "/crc_ff.bin", {{"zerox", "0"}, {"caps", "0"}}, "ff"},
      {data + "/check.txt", {}, "cbf43926"},
      {data + "/missing.bin", {{"zerox", "1"}}, ""},
  };
  CVarTagTestHost host(CharsetUtf8);
  for (const auto& c : cases) {
    host.variables().setString("r", "before");
    CScriptBlock block("var", 1);
    block.set("system", "file_crc");
    block.set("name", "r");
    block.set("file", c.file);
    for (const auto& [name, value] : c.flags) block.set(name, value);
    CVarTag().execute(block, host);
    EXPECT_EQ(host.get("r"), c.result) << block.text();
  }
}

TEST(VarTagFilesTest, FileCrcReadsLargeFilesInPieces) {
  SaveDirectory save;
  // The content is 3 * 1048576 + 17 = 3145745 bytes, well past a single megabyte.
  std::string content(3 * (1 << 20) + 17, '\0');
  // The byte pattern depends on both i and i >> 12, so a piece that is skipped, repeated or
  // reordered changes the CRC.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + (i >> 12));
  const std::string path = save.write("large.bin", content);
  CVarTagTestHost host(CharsetUtf8);
  host.run({{"system", "file_crc"}, {"name", "r"}, {"file", path}});
  // crc32 over the whole content in one call, computed independently of the piece loop.
  unsigned long crc = 0xFFFFFFFFul;
  for (const char c : content) {
    crc ^= static_cast<unsigned char>(c);
    // This is the reflected CRC-32 with polynomial 0xEDB88320, starting from all ones. 0ul - (crc
    // & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is applied
    // without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1ul)));
  }
  char expected[16];
  // The final XOR with all ones completes CRC-32. "%lx" matches the tag's default lowercase,
  // unpadded form.
  std::snprintf(expected, sizeof expected, "%lx", crc ^ 0xFFFFFFFFul);
  EXPECT_EQ(host.get("r"), expected);
}

}  // namespace
}  // namespace velmora
