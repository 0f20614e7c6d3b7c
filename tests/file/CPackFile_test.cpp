// Pack archives read back through CPackFile: every format version, archives after an
// executable, archives named by directories, patch volumes, the cache, loose files
// winning, entry-relative reads and seeks, hostile archives, and concurrent lookups.
#include "file/CPackFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../MemoryLimitedChild.h"
#include "file/CPackIndex.h"
#include "file/CPackWriter.h"
#include "file/CVelmoraPackFile.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Each byte mixes its index, the seed and a term that steps once every 256 bytes, so the data does
// not repeat every 256 bytes. For seed 1, byte 0 is 7 and byte 1 is 138.
std::string patternBytes(std::size_t size, unsigned seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return data;
}

// Each test runs in a fresh folder of its own, which is the current directory, with an
// empty archive registry and "root.pfs" as the root archive.
class PackFileTest : public ::testing::Test {
 protected:
  // The folder is removed before it is made, so files left by an earlier run that stopped half-way
  // cannot leak into this test.
  void SetUp() override {
    m_previous = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = fs::path(VELMORA_BINARY_DIR) / "tests" / "file" / (std::string("pack_") + info->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::current_path(m_folder);
    // The cache is shared by every CPackFile, so an index cached by the previous test must be
    // dropped before anything is opened.
    CPackFile::clearCache();
    CPackFile::setRootArchiveName("root.pfs");
  }
  // The old current directory is restored first, so the folder is not the current directory when
  // it is removed.
  void TearDown() override {
    CPackFile::clearCache();
    fs::current_path(m_previous);
    fs::remove_all(m_folder);
  }

  // The prefix goes in front of the archive bytes, so the archive starts at offset prefix.size().
  // write() returns an empty string on success and otherwise an error text.
  static void writeArchive(const std::string& path, const std::map<std::string, std::string>& entries,
                           int version, const std::string& prefix = "") {
    CPackWriter writer;
    for (const auto& [name, data] : entries) writer.add(name, data);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    if (!prefix.empty()) std::fwrite(prefix.data(), 1, prefix.size(), out);
    EXPECT_EQ(writer.write(out, version), "");
    std::fclose(out);
  }
  static void writeLoose(const std::string& path, const std::string& data) {
    // For a bare file name parent_path() is empty, so "." is created instead.
    fs::create_directories(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
  }
  // open() returns nonzero on failure, so any failed lookup gives the marker "<missing>", which no
  // stored entry holds.
  static std::string readEntry(CFile& file, const std::string& name) {
    if (file.open(name.c_str())) return "<missing>";
    std::string data;
    file.readAll(data);
    return data;
  }

  fs::path m_previous;
  fs::path m_folder;
};

TEST_F(PackFileTest, EveryVersionReadsBack) {
  const std::map<std::string, std::string> entries = {
      {"a.txt", "hello"}, {"dir\\b.bin", patternBytes(1000, 1)}, {"empty", ""}, {"\x82\xA0.png", "sjis"}};
  for (int version = 0; version <= 9; ++version) {
    SCOPED_TRACE(version);
    writeArchive("root.pfs", entries, version);
    // The archive is rewritten under the same name each round. Without clearing, the index cached
    // from the previous version would still be served.
    CPackFile::clearCache();
    CPackFile file;
    for (const auto& [name, data] : entries) EXPECT_EQ(readEntry(file, name), data) << name;
    EXPECT_EQ(file.archiveName(), "root.pfs");
    // Raw reads return what is stored: scrambled only for the versions that scramble.
    file.setRawRead(true);
    const std::string raw = readEntry(file, "dir\\b.bin");
    // For versions that do not scramble, the raw bytes must equal the stored data exactly.
    EXPECT_EQ(raw != entries.at("dir\\b.bin"), CPackIndex::hasScrambledData(version));
    const auto record = file.loadArchive("root.pfs");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->scrambled, CPackIndex::hasScrambledData(version));
  }
}

TEST_F(PackFileTest, ArchiveAppendedToAnExecutableIsFound) {
  // Start given at offset 28, then given by the last 4 bytes when 28 holds 0.
  std::string stub = "MZ" + std::string(62, '\x90');
  // The stub is 2 + 62 = 64 bytes long, so the archive begins at offset 64, and that value is
  // stored at offset 28.
  const std::uint32_t start = static_cast<std::uint32_t>(stub.size());
  std::memcpy(&stub[28], &start, 4);
  writeArchive("game", {{"a.txt", "inside the executable"}}, 9, stub);
  CPackFile::setRootArchiveName("game");
  CPackFile file;
  EXPECT_EQ(readEntry(file, "a.txt"), "inside the executable");

  // Offset 28 of this stub stays 0, so the start has to come from the 4 bytes appended after the
  // archive.
  std::string zeroStub = "MZ" + std::string(62, '\0');
  writeArchive("game2", {{"b.txt", "from the trailer"}}, 6, zeroStub);
  std::ofstream(std::string("game2"), std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(&start), 4);
  // The same file object is reused after the root name changes, so the lookup must not keep the
  // previous root.
  CPackFile::setRootArchiveName("game2");
  EXPECT_EQ(readEntry(file, "b.txt"), "from the trailer");

  // 'M' without 'Z' is not an archive, even with an archive after it.
  writeArchive("game3", {{"c.txt", "x"}}, 6, "MX" + std::string(62, '\0'));
  CPackFile::setRootArchiveName("game3");
  EXPECT_EQ(readEntry(file, "c.txt"), "<missing>");
}

TEST_F(PackFileTest, ArchivesNamedByLeadingDirectories) {
  writeArchive("bg.pfs", {{"sky.png", "blue"}}, 2);
  fs::create_directories("a");
  // This archive has no extension, and its entry name itself holds a backslash. It is reached
  // below as "a\b\c\d.txt".
  writeArchive("a/b", {{"c\\d.txt", "deep"}}, 7);
  CVelmoraPackFile file;
  EXPECT_EQ(readEntry(file, "bg\\sky.png"), "blue");
  EXPECT_EQ(file.archiveName(), "bg.pfs");
  EXPECT_EQ(readEntry(file, "bg/sky.png"), "blue");
  // name() reports the backslash form even though the request used '/'.
  EXPECT_EQ(file.name(), "bg\\sky.png");
  EXPECT_EQ(readEntry(file, "bg\\SKY.png"), "<missing>");  // entry names are exact
  // The archive's own file name goes through the case-insensitive file-system boundary.
  EXPECT_EQ(readEntry(file, "BG\\sky.png"), "blue");
  // archiveName() keeps the spelling of the request, so "BG" gives "BG.pfs".
  EXPECT_EQ(file.archiveName(), "BG.pfs");
  EXPECT_EQ(readEntry(file, "a\\b\\c\\d.txt"), "deep");
  EXPECT_EQ(readEntry(file, "a/b/c/d.txt"), "deep");
  CVelmoraPackFile::setMagicPath("data", "bg");
  EXPECT_EQ(readEntry(file, ":data\\sky.png"), "blue");
  // The magic path mapping is static state, so it is reset to keep it out of later tests.
  CVelmoraPackFile::setMagicPath("data", "");
}

TEST_F(PackFileTest, NamesSearchedInVainAreRememberedUntilTheCacheIsCleared) {
  CPackFile file;
  EXPECT_EQ(readEntry(file, "se\\bell.ogg"), "<missing>");
  writeArchive("se.pfs", {{"bell.ogg", "ding"}}, 6);
  // The failed lookup above was remembered, so the archive written after it stays unseen.
  EXPECT_EQ(readEntry(file, "se\\bell.ogg"), "<missing>");
  writeLoose("se/bell.ogg", "loose ding");  // the loose-file step comes first
  EXPECT_EQ(readEntry(file, "se\\bell.ogg"), "loose ding");
  fs::remove("se/bell.ogg");
  CPackFile::clearCache();
  // With the loose file gone and the cache cleared, the archive entry is finally served.
  EXPECT_EQ(readEntry(file, "se\\bell.ogg"), "ding");
}

TEST_F(PackFileTest, PatchVolumesReplaceEntriesWithTheirOwnKeys) {
  writeArchive("root.pfs", {{"a.txt", "base"}, {"b.txt", "only in base"}}, 5);
  writeArchive("root.pfs.000", {{"a.txt", "volume zero"}}, 9);
  writeArchive("root.pfs.001", {{"a.txt", "volume one, longer"}, {"c.txt", "new"}}, 4);
  // The volume numbers jump from 001 to 007, and volume 007 is still read.
  writeArchive("root.pfs.007", {{"d.txt", "after a gap"}}, 8);
  CPackFile file;
  // Volume 001 outranks both volume 000 and the base for a.txt. Each volume uses its own format
  // version.
  EXPECT_EQ(readEntry(file, "a.txt"), "volume one, longer");
  EXPECT_EQ(file.archiveName(), "root.pfs.001");
  EXPECT_EQ(file.entry().volume, "root.pfs.001");
  EXPECT_EQ(readEntry(file, "b.txt"), "only in base");
  EXPECT_EQ(readEntry(file, "c.txt"), "new");
  EXPECT_EQ(readEntry(file, "d.txt"), "after a gap");
  std::vector<std::string> names = {"stale"};
  // listArchive returns false on success. It replaces the vector's old contents with the sorted
  // union of the base and every volume.
  EXPECT_FALSE(file.listArchive("root.pfs", names));
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
  // A missing archive makes listArchive return true.
  EXPECT_TRUE(file.listArchive("nothing.pfs", names));

  // A volume added while the game runs is seen after the cache is cleared.
  writeArchive("root.pfs.002", {{"b.txt", "patched later"}}, 6);
  // The cached index from the lookups above does not include volume 002 yet.
  EXPECT_EQ(readEntry(file, "b.txt"), "only in base");
  CPackFile::clearCache();
  EXPECT_EQ(readEntry(file, "b.txt"), "patched later");
}

TEST_F(PackFileTest, LooseFilesWinAndAreNeverUnscrambled) {
  writeArchive("root.pfs", {{"x\\y.txt", "archived"}, {"z.txt", patternBytes(64, 3)}}, 9);
  writeLoose("x/y.txt", "loose");
  CVelmoraPackFile file;
  // A scrambled entry is read first, so any unscrambling state left on the object would show up in
  // the loose file read next.
  EXPECT_EQ(readEntry(file, "z.txt"), patternBytes(64, 3));  // a scrambled entry first
  EXPECT_EQ(readEntry(file, "x\\y.txt"), "loose");
  // A loose file reports no archive name, and its size is the size of the file on disk.
  EXPECT_EQ(file.archiveName(), "");
  EXPECT_EQ(file.size(), 5);
  // clone(true) must keep the dynamic type and the open loose file. readAll returns true on
  // success, the opposite of open's convention.
  const auto copy = file.clone(true);
  std::string copied;
  ASSERT_TRUE(copy->readAll(copied));
  EXPECT_EQ(copied, "loose");
  EXPECT_NE(std::dynamic_pointer_cast<CVelmoraPackFile>(copy), nullptr);
}

TEST_F(PackFileTest, ReadsAndSeeksStayInsideTheEntry) {
  const std::string data = patternBytes(25, 9);
  // The entry sits between two neighbours, so a read that ran past its end would pick up their
  // bytes.
  writeArchive("root.pfs", {{"before", "0123456789"}, {"e.bin", data}, {"after", "ZZZZ"}}, 5);
  CPackFile file;
  ASSERT_FALSE(file.open("e.bin"));
  EXPECT_EQ(file.size(), 25);
  char buffer[40] = {};
  // Reads are cut at the entry's end: the first reads 10 bytes, and the second asks for 30 but
  // gets only 25 - 10 = 15.
  ASSERT_EQ(file.read(buffer, 10), 10);
  ASSERT_EQ(file.read(buffer + 10, 30), 15);  // cut at the entry's end; key index goes on at 10
  EXPECT_EQ(std::string(buffer, 25), data);
  EXPECT_EQ(file.tell(), 25);
  EXPECT_EQ(file.read(buffer, 1), 0);

  // Whence 0, 1 and 2 count from the start, the current position and the end. Here -3 from the end
  // of 25 gives 22.
  ASSERT_EQ(file.seek(-3, 2), 0);
  EXPECT_EQ(file.tell(), 22);
  // From 22, moving 5 forward would reach 27, beyond the 25-byte entry, so the position stays at
  // 22.
  EXPECT_EQ(file.seek(5, 1), 0);  // would leave the entry: nothing moves
  EXPECT_EQ(file.tell(), 22);
  ASSERT_EQ(file.seek(0, 2), 0);
  EXPECT_EQ(file.read(buffer, 10), 0);
  ASSERT_EQ(file.seek(7, 0), 0);
  ASSERT_EQ(file.read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), data.substr(7, 3));
  EXPECT_EQ(file.seek(-2, 1), 0);
  // Reading 3 bytes from 7 leaves the position at 10, and moving back 2 gives 8.
  EXPECT_EQ(file.tell(), 8);

  EXPECT_EQ(file.close(), 0);
  // After close every query reports -1 or 0, and the entry record is emptied.
  EXPECT_EQ(file.tell(), -1);
  EXPECT_EQ(file.size(), -1);
  EXPECT_EQ(file.seek(0, 0), -1);
  EXPECT_EQ(file.read(buffer, 4), 0);
  EXPECT_EQ(file.entry().volume, "");
  EXPECT_EQ(file.entry().size, 0u);
}

// The string grows when the field would run past its end. The value is copied in host byte order.
void putU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  std::memcpy(&bytes[at], &value, 4);
}

TEST_F(PackFileTest, HostileArchivesFailCleanly) {
  writeArchive("good6.pfs", {{"a", "data"}, {"b", "more"}}, 6);
  writeArchive("good0.pfs", {{"a", "data"}}, 0);
  writeArchive("good2.pfs", {{"a", "data"}}, 2);
  auto load = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string v6 = load("good6.pfs"), v0 = load("good0.pfs"), v2 = load("good2.pfs");
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", ""});
  cases.push_back({"header cut", v6.substr(0, 5)});
  // The first three bytes carry the version, so replacing them gives a version no reader knows.
  cases.push_back({"bad version", "pfx" + v6.substr(3)});
  std::string bigIndex = v6;
  // The four bytes at offset 3 hold the index size. This one is far larger than the file.
  putU32(bigIndex, 3, 0xFFFFFFF0u);
  cases.push_back({"index size past the end", bigIndex});
  std::string manyRecords = v0;
  putU32(manyRecords, 3, 2000000000u);
  cases.push_back({"version 0 count in the billions", manyRecords});
  std::string unterminated = v0;
  // The first record's name starts at offset 7. Filling 260 bytes with 'n' leaves it with no
  // terminating zero.
  std::memset(&unterminated[7], 'n', 260);
  cases.push_back({"name without terminator", unterminated});
  cases.push_back({"short version 0 record", v0.substr(0, 7 + 200)});
  std::string manyEntries = v6;
  putU32(manyEntries, 7, 0x7FFFFFFFu);  // the entry count at the start of the index
  cases.push_back({"entry count in the billions", manyEntries});
  std::string badTrailer = v6;
  // The position works out to v6.size() - 12, a field inside the index near its end.
  putU32(badTrailer, 7 + (v6.size() - 7 - 8) - 4, 0xFFFFFF00u);
  cases.push_back({"table offset past the index", badTrailer});
  cases.push_back({"index cut short", v2.substr(0, 7 + 12)});
  std::string mzPastEnd = "MZ" + std::string(62, '\0');
  // The stub is 64 bytes long, but offset 28 claims an archive start near 2 GiB.
  putU32(mzPastEnd, 28, 0x7FFFFFF0u);
  cases.push_back({"executable start past the end", mzPastEnd});
  // Entries whose data lies past the end of the file cannot be opened.
  std::string pastEnd = v2;
  // Cutting 2 bytes leaves the last entry's data running past the end of the file.
  pastEnd.resize(pastEnd.size() - 2);
  cases.push_back({"data past the end", pastEnd});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("root.pfs", std::ios::binary | std::ios::trunc) << c.bytes;
    CPackFile::clearCache();
    CPackFile file;
    // Every hostile archive must fail the open of "a" with a nonzero result, and the closed file
    // must then read nothing, even into a null buffer.
    EXPECT_TRUE(file.open("a"));
    EXPECT_EQ(file.read(nullptr, 4), 0);
  }
}

// A patch volume whose header declares an index as large as the (sparse) file: the
// size check passes, but the memory left cannot hold it. The archive without that
// volume still serves; the process goes on.
TEST_F(PackFileTest, AnIndexLargerThanTheMemoryLeftMakesOnlyItsVolumeUnreadable) {
  if (!test::kAddressSpaceLimitWorks) GTEST_SKIP() << "no address-space limit under the sanitizers";
  writeArchive("root.pfs", {{"a.txt", "base"}}, 6);
  // 128 MiB, twice the 64 MiB of headroom the child process is given.
  constexpr std::uint32_t kIndexBytes = 128u << 20;
  std::string header = "pf6" + std::string(4, '\0');
  putU32(header, 3, kIndexBytes);
  std::ofstream("root.pfs.000", std::ios::binary) << header;
  // The file is extended without writing its contents, so its size matches the declared index
  // while it takes almost no disk space.
  fs::resize_file("root.pfs.000", header.size() + kIndexBytes);
  // The lambda's return value becomes the child's exit code. 10 means the oversized volume was
  // listed, and 11 means the base entry was not served.
  const std::string ended = test::runWithMemoryHeadroom(std::size_t(64) << 20, [] {
    CPackFile file;
    std::vector<std::string> names;
    if (file.listArchive("root.pfs.000", names) == false) return 10;
    return readEntry(file, "a.txt") == "base" ? 0 : 11;
  });
  EXPECT_EQ(ended, "exit 0");
}

TEST_F(PackFileTest, LookupsFromTwoThreadsAtOnce) {
  std::map<std::string, std::string> rootEntries, bgEntries;
  for (int i = 0; i < 40; ++i) {
    rootEntries["r" + std::to_string(i)] = patternBytes(100 + i, i);
    bgEntries["s" + std::to_string(i)] = patternBytes(50 + i, i + 100);
  }
  writeArchive("root.pfs", rootEntries, 9);
  writeArchive("bg.pfs", bgEntries, 5);
  std::atomic<int> mismatches{0};
  auto worker = [&](int seed) {
    CVelmoraPackFile file;
    for (int round = 0; round < 30; ++round) {
      // One thread clears the shared cache partway through while the other keeps reading, so
      // lookups must survive the cache being rebuilt under them.
      if (round == 10 && seed == 0) CPackFile::clearCache();
      for (int i = 0; i < 40; ++i) {
        // Offsetting by 13 per seed makes the two threads ask for different entries at the same
        // moment.
        const int k = (i + seed * 13) % 40;
        if (readEntry(file, "r" + std::to_string(k)) != rootEntries["r" + std::to_string(k)]) ++mismatches;
        if (readEntry(file, "bg\\s" + std::to_string(k)) != bgEntries["s" + std::to_string(k)]) ++mismatches;
        // The missing archive exercises the remembered-miss path under concurrency as well.
        if (readEntry(file, "none\\x" + std::to_string(k)) != "<missing>") ++mismatches;
      }
    }
  };
  std::thread first(worker, 0);
  std::thread second(worker, 1);
  first.join();
  second.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace velmora
