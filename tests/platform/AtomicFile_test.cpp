// Replacing files: the old contents survive every failure (a full disk, a target that
// is no regular file), no temporary file is left behind, and a kept previous version.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FileSizeLimit.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// Each test works in its own directory under the current path, named after the test. entries()
// counts what is in it, so a leftover temporary file shows up as an extra entry.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::current_path() / (std::string("tmp_atomic_") + info->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root);
  }
  void TearDown() override { fs::remove_all(m_root); }

  std::string path(const std::string& name) const { return (m_root / name).string(); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void put(const std::string& name, const std::string& data) const {
    std::ofstream(path(name), std::ios::binary) << data;
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()));
  }

  fs::path m_root;
};

TEST_F(AtomicFileTest, TheOldFileStaysUntilTheNewOneIsComplete) {
  put("save.dat", "old");
  AtomicFile file;
  // begin, write and commit return false on success. Otherwise error() holds the text.
  ASSERT_FALSE(file.begin(path("save.dat"))) << file.error();
  ASSERT_FALSE(file.write("new contents", 12));
  // Until commit, the target still holds its old bytes.
  EXPECT_EQ(read(path("save.dat")), "old");
  ASSERT_FALSE(file.commit()) << file.error();
  EXPECT_EQ(read(path("save.dat")), "new contents");
  // A single entry means no temporary file was left beside the target.
  EXPECT_EQ(entries(), 1u);

  // A replacement that is given up leaves the file as it was and nothing beside it.
  AtomicFile dropped;
  ASSERT_FALSE(dropped.begin(path("save.dat")));
  dropped.write("half", 4);
  dropped.discard();
  EXPECT_EQ(read(path("save.dat")), "new contents");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFileAndSaysSo) {
  put("save.dat", "old contents");
  // 256 KiB against a 64 KiB limit makes the write fail partway through.
  const std::string big(256 * 1024, 'x');
  std::string error;
  {
    // The limit holds only inside this scope, so the checks below run without it.
    test::FileSizeLimit limit(64 * 1024);
    // writeWhole returns true on failure and puts a message naming the file into error.
    EXPECT_TRUE(AtomicFile::writeWhole(path("save.dat"), big.data(), big.size(), error));
  }
  EXPECT_NE(error.find("save.dat"), std::string::npos) << error;
  EXPECT_EQ(read(path("save.dat")), "old contents");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, TargetsThatAreNoRegularFileAreRefused) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directories(m_root / "folder");
  // A fifo, a directory and /dev/full are each refused with the same message.
  for (const std::string& target : {path("fifo"), path("folder"), std::string("/dev/full")}) {
    std::string error;
    EXPECT_TRUE(AtomicFile::writeWhole(target, "data", 4, error)) << target;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  // The two entries are the fifo and the folder. Nothing was created beside them, and the fifo was
  // not replaced by a regular file.
  EXPECT_EQ(entries(), 2u);
  EXPECT_TRUE(fs::is_fifo(m_root / "fifo"));
}

TEST_F(AtomicFileTest, KeepsThePreviousVersionAndTheFileMode) {
  put("save.dat", "first");
  chmod(path("save.dat").c_str(), 0640);
  // An older backup already exists, so the test can show that commit replaces it.
  put("save.dat.bak", "older");
  AtomicFile file;
  ASSERT_FALSE(file.begin(path("save.dat")));
  // keepPreviousAs names the path where commit puts the contents being replaced.
  file.keepPreviousAs(path("save.dat.bak"));
  file.write("second", 6);
  ASSERT_FALSE(file.commit()) << file.error();
  EXPECT_EQ(read(path("save.dat")), "second");
  // The backup now holds the contents that were just replaced, not its own older ones.
  EXPECT_EQ(read(path("save.dat.bak")), "first");
  // The old file's mode 0640 carries over to the new file.
  EXPECT_EQ(fs::status(m_root / "save.dat").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The first write of a file has no previous version.
  AtomicFile fresh;
  ASSERT_FALSE(fresh.begin(path("new.dat")));
  fresh.keepPreviousAs(path("new.dat.bak"));
  fresh.write("n", 1);
  ASSERT_FALSE(fresh.commit()) << fresh.error();
  EXPECT_EQ(read(path("new.dat")), "n");
  // With no earlier file to keep, no backup file is made.
  EXPECT_FALSE(fs::exists(m_root / "new.dat.bak"));
}

}  // namespace
}  // namespace velmora::platform
