// The pack, unpack and list commands of velmora-tool, with their output read back by
// CPackFile: names in the game's charset with "\" separators, scrambling, patch volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "file/CPackFile.h"
#include "file/Charset.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class PackToolTest : public ::testing::Test {
 protected:
  // The current directory is not changed. Every path passed to the tool is absolute under
  // m_folder.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = fs::path(VELMORA_BINARY_DIR) / "tests" / "file" / (std::string("tool_") + info->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "game");
    CPackFile::clearCache();
  }
  void TearDown() override {
    CPackFile::clearCache();
    fs::remove_all(m_folder);
  }

  // The tool runs through the shell, and out.txt is overwritten by each call. The return value is
  // the status from std::system, so 0 means success.
  int tool(const std::string& arguments) const {
    const std::string command = std::string(VELMORA_BINARY_DIR) + "/tools/velmora-tool " + arguments + " > " +
                                (m_folder / "out.txt").string() + " 2>&1";
    return std::system(command.c_str());
  }
  std::string output() const { return readDisk(m_folder / "out.txt"); }
  void put(const std::string& relativeUtf8, const std::string& data) const {
    // u8path turns the UTF-8 test names into file-system names on every platform.
    const fs::path path = m_folder / "game" / fs::u8path(relativeUtf8);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
  }
  static std::string readDisk(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string archived(const std::string& archive, const std::string& name) const {
    CPackFile file;
    file.setCharset(CharsetUtf8);
    // openInArchive returns nonzero on failure, as open does.
    if (file.openInArchive((m_folder / archive).string(), name)) return "<missing>";
    std::string data;
    file.readAll(data);
    return data;
  }
  std::string path(const std::string& name) const { return (m_folder / name).string(); }

  fs::path m_folder;
};

const std::string kSjisName = "\x83L\x83\x83\x83\x89\\\x82\xA0.png";  // "キャラ\あ.png"

TEST_F(PackToolTest, PackListAndUnpackRoundTrip) {
  put("a.txt", "hello");
  put("bg/sky.png", std::string(5000, '\x7F'));
  put("キャラ/あ.png", "chara");
  // The archive is written outside the packed folder, so it cannot take itself in.
  ASSERT_EQ(tool("pack " + path("root.pfs") + " " + path("game") + " --scramble"), 0) << output();

  CPackFile file;
  file.setCharset(CharsetUtf8);
  const auto record = file.loadArchive(path("root.pfs"));
  ASSERT_TRUE(record);
  // --scramble is recorded on the archive and read back as the scrambled flag.
  EXPECT_TRUE(record->scrambled);
  EXPECT_EQ(record->entries.size(), 3u);
  EXPECT_EQ(archived("root.pfs", "a.txt"), "hello");
  EXPECT_EQ(archived("root.pfs", "bg\\sky.png"), std::string(5000, '\x7F'));
  // The lookup uses the name as the tool stored it, not the UTF-8 spelling of the disk path.
  EXPECT_EQ(archived("root.pfs", kSjisName), "chara");

  ASSERT_EQ(tool("list " + path("root.pfs")), 0);
  // The listing prints names in UTF-8 with the stored backslash separator.
  EXPECT_NE(output().find("キャラ\\あ.png"), std::string::npos) << output();
  EXPECT_NE(output().find("3 entries, scrambled"), std::string::npos) << output();

  ASSERT_EQ(tool("unpack " + path("root.pfs") + " " + path("out")), 0) << output();
  // Unpacking turns the backslash separators back into folders on disk.
  EXPECT_EQ(readDisk(m_folder / "out" / fs::u8path("キャラ/あ.png")), "chara");
  EXPECT_EQ(readDisk(m_folder / "out" / "bg" / "sky.png"), std::string(5000, '\x7F'));
}

TEST_F(PackToolTest, PatchVolumesHoldOnlyWhatChanged) {
  put("a.txt", "one");
  put("b.txt", "two");
  ASSERT_EQ(tool("pack " + path("root.pfs") + " " + path("game") + " --charset utf8"), 0) << output();
  put("b.txt", "two, changed");
  put("c/new.txt", "added");
  // --patch compares the folder with the existing archive and writes only the differences into the
  // next free volume.
  ASSERT_EQ(tool("pack --patch " + path("root.pfs") + " " + path("game") + " --charset utf8"), 0) << output();
  ASSERT_TRUE(fs::exists(m_folder / "root.pfs.000"));

  CPackFile file;
  file.setCharset(CharsetUtf8);
  const auto volume = file.loadArchive(path("root.pfs.000"), true);
  ASSERT_TRUE(volume);
  std::vector<std::string> names;
  for (const auto& entry : volume->entries) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  // Only the changed file and the added file are stored, and the added file's '/' becomes a
  // backslash.
  EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "c\\new.txt"}));
  EXPECT_EQ(archived("root.pfs", "a.txt"), "one");
  // Reading through the base name merges in volume 000.
  EXPECT_EQ(archived("root.pfs", "b.txt"), "two, changed");

  // Nothing changed since: no further volume.
  CPackFile::clearCache();
  ASSERT_EQ(tool("pack --patch " + path("root.pfs") + " " + path("game") + " --charset utf8"), 0) << output();
  // With nothing changed since the last patch, no empty volume is written.
  EXPECT_FALSE(fs::exists(m_folder / "root.pfs.001"));
  put("a.txt", "one, changed");
  ASSERT_EQ(tool("pack --patch " + path("root.pfs") + " " + path("game") + " --charset utf8"), 0) << output();
  EXPECT_TRUE(fs::exists(m_folder / "root.pfs.001"));
  // The cache still holds this process's view from before volume 001 existed.
  CPackFile::clearCache();
  EXPECT_EQ(archived("root.pfs", "a.txt"), "one, changed");
}

// An archive written into the folder it packs is the tool's own output: packing again
// replaces it without taking the old archive (or its volumes) in.
TEST_F(PackToolTest, PackingIntoThePackedFolderTwiceLeavesItsOwnArchiveOut) {
  put("a.txt", "hello");
  const std::string archive = path("game/root.pfs");
  ASSERT_EQ(tool("pack " + archive + " " + path("game")), 0) << output();
  put("b.txt", "second");
  // A file with a volume's name sits beside the archive inside the packed folder. The second pack
  // must leave it out too.
  put("root.pfs.000", "an old volume");
  ASSERT_EQ(tool("pack " + archive + " " + path("game")), 0) << output();
  // It is removed before reading, so the listing covers only what the tool wrote.
  fs::remove(m_folder / "game" / "root.pfs.000");
  CPackFile file;
  file.setCharset(CharsetUtf8);
  std::vector<std::string> names;
  ASSERT_FALSE(file.listArchive(archive, names));
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(archived("game/root.pfs", "b.txt"), "second");
}

// A pack that fails half-way (here the disk fills up) leaves the old archive whole
// and no partial file beside it.
TEST_F(PackToolTest, AFailedPackLeavesTheOldArchiveIntact) {
  put("a.txt", "hello");
  ASSERT_EQ(tool("pack " + path("root.pfs") + " " + path("game")), 0) << output();
  const std::string before = readDisk(m_folder / "root.pfs");
  put("big.bin", std::string(512 * 1024, 'b'));
  // dash and bash both count ulimit -f in blocks of at least 512 bytes.
  const std::string command = "sh -c \"trap '' XFSZ; ulimit -f 256; " + std::string(VELMORA_BINARY_DIR) +
                              "/tools/velmora-tool pack " + path("root.pfs") + " " + path("game") + "\" > " +
                              (m_folder / "out.txt").string() + " 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(output().find("cannot write"), std::string::npos) << output();
  EXPECT_EQ(readDisk(m_folder / "root.pfs"), before);
  std::vector<std::string> left;
  for (const auto& item : fs::directory_iterator(m_folder)) left.push_back(item.path().filename().string());
  std::sort(left.begin(), left.end());
  // Only the packed folder, the captured output and the untouched old archive may remain: no
  // partial or temporary file.
  EXPECT_EQ(left, (std::vector<std::string>{"game", "out.txt", "root.pfs"}));
}

TEST_F(PackToolTest, BadArgumentsFail) {
  // The cases are a missing folder argument, a folder that does not exist, an unknown charset
  // name, listing a directory, and a patch with no base archive.
  EXPECT_NE(tool("pack " + path("x.pfs")), 0);
  EXPECT_NE(tool("pack " + path("x.pfs") + " " + path("nowhere")), 0);
  EXPECT_NE(tool("pack " + path("x.pfs") + " " + path("game") + " --charset latin1"), 0);
  EXPECT_NE(tool("list " + path("game")), 0);
  EXPECT_NE(tool("pack --patch " + path("missing.pfs") + " " + path("game")), 0);
}

}  // namespace
}  // namespace velmora
