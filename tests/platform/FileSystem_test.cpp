// The file-system boundary: case-insensitive lookup with cached listings, Shift_JIS
// names on a UTF-8 disk, writes through the same lookup, and lookups from threads.
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/RandomAccessFile.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;
constexpr int kShiftJis = 0;
constexpr int kUtf8 = 2;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::current_path() / (std::string("tmp_") + info->test_suite_name() + "_" + info->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root);
  }
  void TearDown() override { fs::remove_all(m_root); }

  void writeFile(const std::string& relative, const std::string& content) {
    const fs::path path = m_root / fs::u8path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  std::string engineName(const std::string& relative) const {
    std::string name = m_root.string() + "\\" + relative;
    for (char& c : name)
      if (c == '/') c = '\\';
    return name;
  }
  static std::string readAndClose(std::FILE* stream) {
    if (stream == nullptr) return "<not opened>";
    std::string content;
    for (int c; (c = std::fgetc(stream)) != EOF;) content.push_back(static_cast<char>(c));
    std::fclose(stream);
    return content;
  }

  fs::path m_root;
};

TEST_F(FileSystemTest, FindsNamesCaseInsensitivelyComponentByComponent) {
  writeFile("BG/Sky.PNG", "sky");
  EXPECT_EQ(readAndClose(openForRead(engineName("bg\\sky.png"), kUtf8)), "sky");
  EXPECT_EQ(resolvePath(engineName("bg\\sky.png"), kUtf8), (m_root / "BG/Sky.PNG").string());
  // The part from the first missing component on is kept as given.
  EXPECT_EQ(resolvePath(engineName("bg\\NEW\\x.png"), kUtf8), (m_root / "BG/NEW/x.png").string());
  EXPECT_EQ(openForRead(engineName("bg\\sky.jpg"), kUtf8), nullptr);
}

TEST_F(FileSystemTest, AnExactNameWinsOverOtherCases) {
  writeFile("a.txt", "lower");
  writeFile("A.txt", "upper");
  EXPECT_EQ(readAndClose(openForRead(engineName("A.txt"), kUtf8)), "upper");
  EXPECT_EQ(readAndClose(openForRead(engineName("a.txt"), kUtf8)), "lower");
  // No exact match: the smallest spelling is taken, the same every time.
  EXPECT_EQ(readAndClose(openForRead(engineName("a.TXT"), kUtf8)), "upper");
}

TEST_F(FileSystemTest, ShiftJisNamesWithTrailByte5CAreFoundAsUtf8) {
  // "表\ソース.txt" is stored in UTF-8; in Shift_JIS both 表 and ソ end in 0x5C.
  writeFile("\xE8\xA1\xA8/\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9.TXT", "sjis");
  const std::string sjis = "\x95\x5C\\\x83\x5C\x81\x5B\x83\x58.txt";
  EXPECT_EQ(toNativePath(sjis, kShiftJis), "\xE8\xA1\xA8/\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9.txt");
  EXPECT_EQ(readAndClose(openForRead(engineName(sjis), kShiftJis)), "sjis");
  // Read as UTF-8 the same bytes are a different (invalid) name.
  EXPECT_EQ(openForRead(engineName(sjis), kUtf8), nullptr);
}

TEST_F(FileSystemTest, NamesThatWouldChangeMeaningAreRefused) {
  writeFile("ab.dat", "ab");
  // 0xA0 is no Shift_JIS byte; dropping it would give "ab.dat".
  EXPECT_EQ(openForRead(engineName("a\xA0"
                                   "b.dat"),
                        kShiftJis),
            nullptr);
  EXPECT_EQ(openForWrite(engineName("a\xA0"
                                    "b.dat"),
                         kShiftJis),
            nullptr);
  EXPECT_EQ(toNativePath("a\xA0"
                         "b.dat",
                         kShiftJis),
            "");
  // A NUL byte would cut the name short.
  EXPECT_EQ(openForRead(engineName(std::string("ab.dat\0.png", 11)), kUtf8), nullptr);
  EXPECT_EQ(removeFile(engineName(std::string("ab.dat\0x", 8)), kUtf8), -1);
  EXPECT_TRUE(std::filesystem::exists(m_root / "ab.dat"));
}

TEST_F(FileSystemTest, OnDiskNamesTheCharsetCannotHoldRoundTripThroughEscapes) {
  const std::string e = "\xFF";  // the escape byte, followed by two hex digits
  struct Case {
    std::string utf8;
    std::string engine;
  };
  const Case cases[] = {
      {"save", "save"},
      {"\xE8\xA1\xA8/a", "\x95\x5C/a"},                  // converts as it is
      {"jos\xC3\xA9", "jos" + e + "C3" + e + "A9"},      // no Shift_JIS counterpart
      {"\xE3\x80\x9C", e + "E3" + e + "80" + e + "9C"},  // comes back as another character
      {"a\xE9/b", "a" + e + "E9/b"},                     // not UTF-8 at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engineNameFromUtf8(c.utf8, kShiftJis), c.engine) << c.utf8;
    EXPECT_EQ(toNativePath(c.engine, kShiftJis), c.utf8) << c.utf8;
    EXPECT_EQ(engineNameFromUtf8(c.utf8, kUtf8), c.utf8) << c.utf8;
  }
  writeFile("jos\xC3\xA9/x.txt", "x");
  const std::string name = engineName(engineNameFromUtf8("jos\xC3\xA9/x.txt", kShiftJis));
  EXPECT_EQ(readAndClose(openForRead(name, kShiftJis)), "x");
  // Escapes never stand for ASCII (a separator could appear) and must be whole.
  for (const std::string& bad : {"a" + e + "2Fb", "a" + e + "C", "a" + e + "c3", "a" + e})
    EXPECT_EQ(toNativePath(bad, kShiftJis), "") << bad;
}

TEST_F(FileSystemTest, WritesGoThroughTheSameLookup) {
  fs::create_directories(m_root / "SAVE");
  std::FILE* stream = openForWrite(engineName("save\\Slot1.dat"), kUtf8);
  ASSERT_NE(stream, nullptr);
  std::fputs("one", stream);
  std::fclose(stream);
  EXPECT_TRUE(fs::exists(m_root / "SAVE/Slot1.dat"));
  EXPECT_FALSE(fs::exists(m_root / "save"));
  // Found at once under another case although the listing of SAVE was cached before.
  EXPECT_EQ(readAndClose(openForRead(engineName("Save\\SLOT1.DAT"), kUtf8)), "one");
  EXPECT_EQ(makeDirectory(engineName("save"), kUtf8), 0);
  EXPECT_FALSE(fs::exists(m_root / "save"));
  EXPECT_EQ(makeDirectory(engineName("save\\Sub"), kUtf8), 0);
  EXPECT_TRUE(fs::is_directory(m_root / "SAVE/Sub"));
  EXPECT_EQ(removeFile(engineName("save\\slot1.DAT"), kUtf8), 0);
  EXPECT_FALSE(fs::exists(m_root / "SAVE/Slot1.dat"));
  EXPECT_EQ(openForRead(engineName("save\\slot1.dat"), kUtf8), nullptr);
  EXPECT_NE(removeFile(engineName("save\\slot1.dat"), kUtf8), 0);
  // Directories are not removed as files.
  EXPECT_NE(removeFile(engineName("save\\sub"), kUtf8), 0);
}

TEST_F(FileSystemTest, ListingsFollowChangesMadeOutsideAfterAClear) {
  writeFile("dir/One.txt", "1");
  EXPECT_EQ(openForRead(engineName("DIR\\two.txt"), kUtf8), nullptr);
  writeFile("dir/Two.txt", "2");
  clearDirectoryCache();
  EXPECT_EQ(readAndClose(openForRead(engineName("DIR\\two.txt"), kUtf8)), "2");
}

TEST_F(FileSystemTest, LookupsFromSeveralThreadsAtOnce) {
  constexpr int kFolders = 8;
  for (int i = 0; i < kFolders; ++i) writeFile("Img" + std::to_string(i) + "/Pic.PNG", std::to_string(i));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 100; ++round) {
        const int folder = (round + t) % kFolders;
        const std::string name = engineName("img" + std::to_string(folder) + "\\pic.png");
        if (readAndClose(openForRead(name, kUtf8)) != std::to_string(folder)) ++failures;
        if (round % 10 == 0) {
          std::FILE* stream =
              openForWrite(engineName("img" + std::to_string(folder) + "\\t" + std::to_string(t)), kUtf8);
          if (stream == nullptr)
            ++failures;
          else
            std::fclose(stream);
        }
        if (t == 0 && round % 25 == 0) clearDirectoryCache();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

// Opening a FIFO for reading waits for a writer: a FIFO where a file is expected
// must be refused at once. Should an open block after all, the test ends it by
// opening the writing end, so a failure cannot hang the suite.
TEST_F(FileSystemTest, FifosAndDevicesAreRefusedWithoutBlocking) {
  const fs::path fifo = m_root / "root.pfs";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string name = engineName("root.pfs");
  const auto refusedAtOnce = [&](const std::function<bool()>& open) {
    auto result = std::async(std::launch::async, open);
    if (result.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return result.get();
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    result.wait();
    if (writer >= 0) close(writer);
    return false;
  };
  EXPECT_TRUE(refusedAtOnce([&] { return openForRead(name, kUtf8) == nullptr; }));
  EXPECT_TRUE(refusedAtOnce([&] { return RandomAccessFile::open(name, kUtf8) == nullptr; }));
  EXPECT_TRUE(refusedAtOnce([&] { return openRegularFile("/dev/zero") < 0; }));
  EXPECT_TRUE(refusedAtOnce([&] { return openRegularFile(m_root.string()) < 0; }));
}

}  // namespace
}  // namespace velmora::platform
