// CFile and CVelmoraPackFile on real files: the read calls and their closed-state
// answers, magic paths, separators, cloning and the factories; the write helpers.
#include "file/CFile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "file/FileHelpers.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Each test works in its own folder, tmp_<suite>_<test>, created under the starting working
// directory. Any leftover folder is removed before the test, and the folder is removed again
// afterwards.
class CFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_previous = fs::current_path();
    m_root = m_previous / (std::string("tmp_") + info->test_suite_name() + "_" + info->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root);
  }
  void TearDown() override {
    // Tests that change into m_root are returned to the starting directory before their folder is
    // deleted.
    fs::current_path(m_previous);
    fs::remove_all(m_root);
  }

  void writeFile(const std::string& relative, const std::string& content) {
    // u8path keeps UTF-8 bytes in the name intact, which the Shift_JIS test relies on.
    const fs::path path = m_root / fs::u8path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  std::string readFile(const std::string& relative) {
    std::ifstream in(m_root / fs::u8path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The engine's spelling of a name under the test folder ("\" separators).
  std::string engineName(const std::string& relative = "") const {
    // Gives the absolute path with every '/' turned into '\', including the slashes that come from
    // m_root itself.
    std::string name = m_root.string() + (relative.empty() ? "" : "/" + relative);
    for (char& c : name)
      if (c == '/') c = '\\';
    return name;
  }

  fs::path m_root;
  fs::path m_previous;
};

// open() returns false on success. size() does not move the read position. Seek modes 0, 1 and 2
// count from the start, the current position and the end. From size 11, seek(-5, 2) lands at 6, so
// a read of 16 bytes returns only 5. seek(1, 0) followed by seek(2, 1) gives position 3, and mode
// 3 is refused with -1. Once closed, read returns 0 and the other calls return -1, including a
// second close.
TEST_F(CFileTest, ReadsSeeksAndAnswersWhileClosed) {
  writeFile("data.bin", "hello world");
  CFile file;
  ASSERT_FALSE(file.open(engineName("data.bin").c_str()));
  EXPECT_EQ(file.name(), engineName("data.bin"));
  EXPECT_EQ(file.size(), 11);
  char buffer[16] = {};
  EXPECT_EQ(file.read(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(file.tell(), 5);
  EXPECT_EQ(file.size(), 11);
  EXPECT_EQ(file.tell(), 5);
  EXPECT_EQ(file.seek(-5, 2), 0);
  EXPECT_EQ(file.read(buffer, 16), 5);
  EXPECT_EQ(file.seek(1, 0), 0);
  EXPECT_EQ(file.seek(2, 1), 0);
  EXPECT_EQ(file.tell(), 3);
  EXPECT_EQ(file.seek(0, 3), -1);
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(file.name(), "");
  EXPECT_EQ(file.read(buffer, 4), 0);
  EXPECT_EQ(file.seek(0, 0), -1);
  EXPECT_EQ(file.tell(), -1);
  EXPECT_EQ(file.size(), -1);
  EXPECT_EQ(file.close(), -1);
}

TEST_F(CFileTest, FailedOpenClosesTheOldFileAndDirectoriesDoNotOpen) {
  writeFile("a.txt", "a");
  fs::create_directories(m_root / "folder");
  CFile file;
  ASSERT_FALSE(file.open(engineName("a.txt").c_str()));
  // A failed open also closes the file that was open before and clears its name.
  EXPECT_TRUE(file.open(engineName("missing.txt").c_str()));
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.name(), "");
  EXPECT_TRUE(file.open(engineName("folder").c_str()));
  EXPECT_TRUE(file.open(nullptr));
  EXPECT_TRUE(file.open(""));
}

TEST_F(CFileTest, MagicPathsResolveThroughTheTable) {
  writeFile("saves/a.dat", "save");
  writeFile(":nope/a.dat", "literal");
  // Changing into m_root makes the relative name ":nope\a.dat" point at the loose file written
  // above.
  fs::current_path(m_root);
  CVelmoraPackFile::setMagicPath("save", engineName("saves"));
  CVelmoraPackFile file;
  ASSERT_FALSE(file.open(":save\\a.dat"));
  EXPECT_EQ(file.name(), engineName("saves") + "\\a.dat");
  EXPECT_FALSE(file.open(":save/a.dat"));
  std::string content;
  // Unlike open(), readAll() returns true when it succeeds.
  EXPECT_TRUE(file.readAll(content));
  EXPECT_EQ(content, "save");
  // An empty magic name fails, whether written as ":/x", ":" or ":\a.dat".
  EXPECT_TRUE(file.open(":/x"));
  EXPECT_TRUE(file.open(":"));
  EXPECT_TRUE(file.open(":\\a.dat"));
  // Not in the table: fails although a loose file of that literal name exists.
  EXPECT_TRUE(file.open(":nope\\a.dat"));
  CFile plain;
  // A plain CFile has no magic table, so it opens the same name as a literal relative path.
  EXPECT_FALSE(plain.open(":nope\\a.dat"));
  // An empty prefix removes the entry.
  CVelmoraPackFile::setMagicPath("save", "");
  EXPECT_TRUE(file.open(":save\\a.dat"));
  // The table is set through the class, not the object, so removing "save" here also keeps the
  // entry out of later tests.
  EXPECT_EQ(CVelmoraPackFile::magicPaths().count("save"), 0u);
}

TEST_F(CFileTest, BothSeparatorsOpenTheSameLooseFile) {
  writeFile("a/b/c.png", "png");
  fs::current_path(m_root);
  for (const char* name : {"a/b/c.png", "a\\b\\c.png", "a\\b/c.png"}) {
    CVelmoraPackFile file;
    ASSERT_FALSE(file.open(name)) << name;
    // Every spelling is reported with '\' separators.
    EXPECT_EQ(file.name(), "a\\b\\c.png");
    EXPECT_EQ(file.size(), 3);
  }
}

// clone(false) makes an unopened object of the same dynamic class. clone(true) also opens the same
// file and copies the charset. Each factory creates its own class.
TEST_F(CFileTest, ClonesAndFactoriesMakeTheRightClass) {
  writeFile("x.txt", "x");
  CVelmoraPackFile original;
  original.setCharset(CharsetShiftJis);
  ASSERT_FALSE(original.open(engineName("x.txt").c_str()));
  const auto fresh = original.clone(false);
  ASSERT_NE(dynamic_cast<CVelmoraPackFile*>(fresh.get()), nullptr);
  EXPECT_FALSE(fresh->isOpen());
  const auto copy = original.clone(true);
  ASSERT_NE(dynamic_cast<CVelmoraPackFile*>(copy.get()), nullptr);
  EXPECT_TRUE(copy->isOpen());
  EXPECT_EQ(copy->name(), original.name());
  EXPECT_EQ(copy->getCharset(), CharsetShiftJis);
  const auto plain = CFile().clone(false);
  EXPECT_EQ(dynamic_cast<CVelmoraPackFile*>(plain.get()), nullptr);
  EXPECT_NE(dynamic_cast<CVelmoraPackFile*>(CVelmoraPackFileFactory().create().get()), nullptr);
  EXPECT_EQ(dynamic_cast<CVelmoraPackFile*>(CFileFactory().create().get()), nullptr);
}

TEST_F(CFileTest, CreateFileForWriteMakesDirectoryChains) {
  std::FILE* stream = nullptr;
  // Mixed separators are accepted, and each missing folder along the way is created. The call
  // returns false on success and hands the open stream back through the pointer.
  ASSERT_FALSE(createFileForWrite(engineName("s1\\s2/s3\\out.bin"), &stream, CharsetUtf8));
  ASSERT_NE(stream, nullptr);
  std::fputs("data", stream);
  std::fclose(stream);
  EXPECT_EQ(readFile("s1/s2/s3/out.bin"), "data");
  // Without an out-parameter an empty file is made; an existing file is truncated.
  ASSERT_FALSE(createFileForWrite(engineName("s1\\s2\\s3\\out.bin"), nullptr, CharsetUtf8));
  EXPECT_EQ(readFile("s1/s2/s3/out.bin"), "");
  // removeFile returns 0 on success and deletes only the file, leaving its folders in place.
  // Removing it a second time returns non-zero.
  EXPECT_EQ(removeFile(engineName("s1\\s2\\s3\\out.bin"), CharsetUtf8), 0);
  EXPECT_FALSE(fs::exists(m_root / "s1/s2/s3/out.bin"));
  EXPECT_TRUE(fs::is_directory(m_root / "s1/s2/s3"));
  EXPECT_NE(removeFile(engineName("s1\\s2\\s3\\out.bin"), CharsetUtf8), 0);
  // A file cannot be created where a folder stands.
  EXPECT_TRUE(createFileForWrite(engineName("s1"), &stream, CharsetUtf8));
  // The stream was closed above, and the failed call leaves the out-parameter as nullptr.
  EXPECT_EQ(stream, nullptr);
}

TEST_F(CFileTest, ShiftJisNamesAreWrittenAsUtf8WithoutSplittingOnTrailBytes) {
  // Folder "表" (0x95 0x5C) and file "ソ.dat" (0x83 0x5C): both end in the byte of '\'.
  ASSERT_FALSE(createFileForWrite(engineName() + "\\\x95\x5C\\\x83\x5C.dat", nullptr, CharsetShiftJis));
  EXPECT_TRUE(fs::exists(m_root / fs::u8path("\xE8\xA1\xA8/\xE3\x82\xBD.dat")));
  // The root holds exactly one entry, which shows that the trail bytes did not split the name into
  // extra folders.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1);
  CFile file;
  file.setCharset(CharsetShiftJis);
  EXPECT_FALSE(file.open((engineName() + "\\\x95\x5C\\\x83\x5C.dat").c_str()));
}

// getFileTime returns a time stamp within two seconds of the file's creation and fills the given
// tm. tm_yday and tm_isdst come back as 0, even though tm_yday was preset to 99. tm_year counts
// from 1900, so 100 or more means a year from 2000 on. A null tm is allowed, and a missing file
// returns 0.
TEST_F(CFileTest, FileTimeAndCurrentDirectory) {
  const std::time_t before = std::time(nullptr);
  writeFile("t.txt", "t");
  std::tm local{};
  local.tm_yday = 99;
  const std::time_t stamp = getFileTime(engineName("t.txt"), &local, CharsetUtf8);
  EXPECT_GE(stamp, before - 2);
  EXPECT_LE(stamp, std::time(nullptr) + 2);
  EXPECT_EQ(local.tm_yday, 0);
  EXPECT_EQ(local.tm_isdst, 0);
  EXPECT_GE(local.tm_year, 100);
  EXPECT_EQ(getFileTime(engineName("t.txt"), nullptr, CharsetUtf8), stamp);
  EXPECT_EQ(getFileTime(engineName("none.txt"), &local, CharsetUtf8), 0);

  // changeDirectory returns 0 on success, after which relative names open inside m_root. A missing
  // folder makes it return non-zero.
  ASSERT_EQ(changeDirectory(engineName(), CharsetUtf8), 0);
  CFile relative;
  EXPECT_FALSE(relative.open("t.txt"));
  EXPECT_NE(changeDirectory(engineName("none"), CharsetUtf8), 0);
}

}  // namespace
}  // namespace velmora
