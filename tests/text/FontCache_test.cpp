// The saved glyph cache: a character is rasterised once; a cache saved to a folder and
// restored in a fresh process (or from inside an archive) gives the same cells without
// rasterising; damaged folders are logged and cost only what they lost.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "TextTestSupport.h"
#include "file/CPackFile.h"
#include "file/CPackWriter.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "text/CFontRenderer.h"
#include "text/CGlyphCache.h"
#include "text/FontCacheIndex.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

const char* const kFace = "velmora-gothic.ttf";
// Name of the environment variable through which the parent test hands its folder to the child
// process.
const char* const kFreshProcessFolder = "VELMORA_TEST_FONT_CACHE";

// One rasterisation request: font size, underline, shadow and outline flags, character code and
// colour.
struct Draw {
  std::uint8_t size;
  bool underline, shadow, outline;
  std::uint32_t code, color;
};
// Sizes 60 and up fill more than one page of their bucket.
const Draw kDraws[] = {
    {24, false, false, false, 0x3042, 0xFFFFFF},  {24, false, true, false, 0x6F22, 0xFF8000},
    {24, true, false, true, 0x41, 0x00FF00},      {24, true, false, false, 0x20, 0x0000FF},
    {200, false, false, false, 0x6F22, 0xFFFFFF}, {200, false, false, false, 0x5B57, 0xFFFFFF},
    {200, false, false, false, 0x3042, 0xFFFFFF}, {200, false, false, false, 0x30A2, 0xFFFFFF},
    {200, false, false, false, 0x4E00, 0xFFFFFF},
};

// Copies only the cell's rectangle, row by row at 4 bytes per pixel, so comparisons ignore the
// rest of the shared page.
Bytes cellBytes(const CClippedSurface& cell) {
  Bytes out;
  for (int y = 0; y < cell.height(); ++y) {
    const std::uint8_t* row = cell.surface->getRow(int(cell.rect.top) + y) + int(cell.rect.left) * 4;
    out.insert(out.end(), row, row + cell.width() * 4);
  }
  return out;
}

CClippedSurface drawOne(CFontRenderer& renderer, const Draw& d) {
  // setFont returns true on failure; an empty cell is returned then, and drawAll stores it as
  // empty bytes.
  if (renderer.setFont(kFace, d.size, false, false, d.underline, false)) return {};
  renderer.setShadow(d.shadow);
  renderer.setOutline(d.outline);
  // The third colour is the one saved as shadowColor in the index (0x202020 at 700).
  return renderer.getChar(d.code, d.color, 0x202020, 0x000000);
}

// Every cell of kDraws, in order.
std::vector<Bytes> drawAll(CFontRenderer& renderer) {
  // One entry per draw in kDraws order, empty ones included, so indexes stay aligned with the
  // draws and with the index entries.
  std::vector<Bytes> cells;
  for (const Draw& d : kDraws) {
    const CClippedSurface cell = drawOne(renderer, d);
    cells.push_back(cell.empty() ? Bytes() : cellBytes(cell));
  }
  return cells;
}

std::shared_ptr<CFontRenderer> gothicRenderer(std::shared_ptr<CFileFactory> factory = nullptr) {
  if (!factory) factory = std::make_shared<test::FolderFactory>(test::demoFontFolder());
  return CFontRenderer::create(CharsetUtf8, factory, nullptr);
}

class FontCacheTest : public ::testing::Test {
 protected:
  // The glyph cache is a process-wide singleton, so each test starts with it empty.
  void SetUp() override { CGlyphCache::instance().resetForTests(); }
  // Draws kDraws, saves the cache into folder/name/ and returns the cells.
  std::vector<Bytes> drawAndSave(const std::string& name) {
    auto renderer = gothicRenderer();
    const std::vector<Bytes> cells = drawAll(*renderer);
    // saveFontCache returns false on success; the trailing slash makes the files land inside
    // folder/name.
    EXPECT_FALSE(CFontRenderer::saveFontCache(folder.path() + "/" + name + "/", CharsetUtf8));
    return cells;
  }
  test::TempFolder folder;
};

TEST_F(FontCacheTest, ACharacterDrawnTwiceIsRasterisedOnce) {
  auto renderer = gothicRenderer();
  // rasterisedCount is a global counter, so only the difference is checked.
  const std::uint64_t before = CFontRenderer::rasterisedCount();
  const std::vector<Bytes> first = drawAll(*renderer);
  // All nine draws differ in size, style, code or colour, so each one is rasterised once.
  EXPECT_EQ(CFontRenderer::rasterisedCount() - before, std::size(kDraws));
  EXPECT_EQ(drawAll(*renderer), first);
  EXPECT_EQ(CFontRenderer::rasterisedCount() - before, std::size(kDraws));
}

TEST_F(FontCacheTest, SavedPagesAndIndexDescribeEveryCell) {
  drawAndSave("saved");
  const std::string dir = folder.path() + "/saved/";
  EXPECT_TRUE(fs::exists(dir + "0.png"));
  EXPECT_TRUE(fs::exists(dir + "1.png"));
  EXPECT_TRUE(fs::exists(dir + "2.png"));  // bucket 3 and two pages of bucket 25
  EXPECT_FALSE(fs::exists(dir + "3.png"));
  const Bytes index = test::readBytes(dir + "index.dat");
  std::vector<FontCacheIndexEntry> entries;
  std::string error;
  ASSERT_FALSE(readFontCacheIndex(index.data(), index.size(), entries, error)) << error;
  ASSERT_EQ(entries.size(), std::size(kDraws));
  EXPECT_EQ(entries[1].face, kFace);
  EXPECT_EQ(entries[1].color, 0xFF8000u);
  EXPECT_EQ(entries[1].shadowColor, 0x202020u);
  // The code word packs style into the top byte and size into the next, above the 16-bit code:
  // shadow, 24 and 0x6F22.
  EXPECT_EQ(entries[1].codeWord, (std::uint32_t(CFontRenderer::STYLE_SHADOW) << 24) | (24u << 16) | 0x6F22u);
  EXPECT_EQ(entries[4].page, 1u);
  // Draws 4 and 8 are the first and last size-200 cells, which fall on pages 1 and 2.
  EXPECT_EQ(entries[8].page, 2u);
}

// Run by the next test in a process of its own: restores the folder named by the
// environment and compares with the cells the parent wrote beside it.
TEST(FontCacheFreshProcess, RestoresWithoutRasterising) {
  const char* dir = std::getenv(kFreshProcessFolder);
  // Without the variable this test does nothing; it only runs as the child of the next test.
  if (dir == nullptr) GTEST_SKIP() << "run by FontCacheTest.RestoredInAFreshProcessWithoutRasterising";
  ASSERT_EQ(CGlyphCache::instance().size(), 0u);
  test::FolderFactory factory(dir);
  ASSERT_FALSE(CFontRenderer::restoreFontCache(factory, "cache\\", nullptr));
  auto renderer = gothicRenderer();
  const std::vector<Bytes> cells = drawAll(*renderer);
  // A fresh process starts with the counter at 0, so the absolute count must stay 0.
  EXPECT_EQ(CFontRenderer::rasterisedCount(), 0u);
  for (std::size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(cells[i], test::readBytes(std::string(dir) + "/expected" + std::to_string(i))) << i;
}

TEST_F(FontCacheTest, RestoredInAFreshProcessWithoutRasterising) {
  const std::vector<Bytes> cells = drawAndSave("cache");
  for (std::size_t i = 0; i < cells.size(); ++i) folder.write("expected" + std::to_string(i), cells[i]);
  // Reruns this binary through /proc/self/exe with only the child test selected and its output in
  // child.log. The single quotes keep a folder path with spaces intact.
  const std::string command = std::string(kFreshProcessFolder) + "='" + folder.path() + "' '" +
                              fs::read_symlink("/proc/self/exe").string() +
                              "' --gtest_filter=FontCacheFreshProcess.* > '" + folder.path() +
                              "/child.log' 2>&1";
  const int status = std::system(command.c_str());
  // A child killed by a signal would not count as exited.
  ASSERT_TRUE(WIFEXITED(status));
  const Bytes log = test::readBytes(folder.path() + "/child.log");
  EXPECT_EQ(WEXITSTATUS(status), 0) << std::string(log.begin(), log.end());
  // Exit 0 alone would also follow a skipped child; the PASSED line shows it really ran.
  EXPECT_NE(std::string(log.begin(), log.end()).find("[  PASSED  ] 1 test"), std::string::npos);
}

TEST_F(FontCacheTest, RestoresFromInsideAnArchive) {
  const std::vector<Bytes> cells = drawAndSave("fontcache");
  CPackWriter writer;
  for (const auto& entry : fs::directory_iterator(folder.path() + "/fontcache")) {
    const Bytes bytes = test::readBytes(entry.path().string());
    writer.add(entry.path().filename().string(), std::string(bytes.begin(), bytes.end()));
  }
  // Removes the folder so that only the archive can supply the cache.
  fs::remove_all(folder.path() + "/fontcache");
  std::FILE* out = std::fopen((folder.path() + "/fontcache.pfs").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(writer.write(out, 2), "");
  std::fclose(out);

  const fs::path previous = fs::current_path();
  // The archive factory is given no folder, so the working directory is set to the one holding
  // fontcache.pfs. It is put back before the ASSERT at 756 can return early.
  fs::current_path(folder.path());
  CPackFile::clearCache();
  CGlyphCache::instance().resetForTests();
  CVelmoraPackFileFactory archives;
  const bool failed = CFontRenderer::restoreFontCache(archives, "fontcache\\", nullptr);
  fs::current_path(previous);
  CPackFile::clearCache();
  ASSERT_FALSE(failed);
  const std::uint64_t before = CFontRenderer::rasterisedCount();
  auto renderer = gothicRenderer();
  EXPECT_EQ(drawAll(*renderer), cells);
  // Every cell came from the restored cache, so the counter must not move.
  EXPECT_EQ(CFontRenderer::rasterisedCount(), before);
}

TEST_F(FontCacheTest, DamagedFoldersAreLoggedAndCostOnlyWhatTheyLost) {
  drawAndSave("cache");
  const std::string dir = folder.path() + "/cache/";
  const Bytes index = test::readBytes(dir + "index.dat");
  test::FolderFactory factory(folder.path());
  CGlyphCache& cache = CGlyphCache::instance();

  // A cut index restores nothing at all.
  cache.resetForTests();
  // The index is cut 3 bytes short.
  folder.write("cut/index.dat", Bytes(index.begin(), index.end() - 3));
  fs::copy_file(dir + "0.png", folder.path() + "/cut/0.png");
  {
    test::LogCapture log;
    EXPECT_TRUE(CFontRenderer::restoreFontCache(factory, "cut/", nullptr));
    EXPECT_TRUE(log.contains("index.dat is damaged"));
  }
  // The cache stays empty even though 0.png was there to read.
  EXPECT_EQ(cache.size(), 0u);

  // A missing index: the same, with its own line.
  {
    test::LogCapture log;
    EXPECT_TRUE(CFontRenderer::restoreFontCache(factory, "nowhere/", nullptr));
    EXPECT_TRUE(log.contains("no readable"));
  }

  // A missing page: its cells are skipped, the others restored and drawn from the cache.
  fs::remove(dir + "1.png");
  fs::rename(dir + "2.png", dir + "3.png");  // pages are read only up to the first gap
  {
    test::LogCapture log;
    EXPECT_FALSE(CFontRenderer::restoreFontCache(factory, "cache/", nullptr));
    EXPECT_TRUE(log.contains("5 of 9 cells"));
  }
  // Draws 4 to 8 lie on the lost pages 1 and 2, so only draws 0 to 3 come back: 4 cells restored,
  // 5 lost.
  EXPECT_EQ(cache.size(), 4u);
  const std::uint64_t before = CFontRenderer::rasterisedCount();
  auto renderer = gothicRenderer();
  drawAll(*renderer);
  // Drawing everything rasterises exactly the 5 lost cells.
  EXPECT_EQ(CFontRenderer::rasterisedCount() - before, 5u);  // only the lost cells
}

TEST(FontCacheIndex, ReadsBackWhatItWritesAndRefusesDamage) {
  std::vector<FontCacheIndexEntry> entries = {
      {"face", 1, 2, 3, 0x10180041, 0, 0, 0, 23, 23},
      {"", 4, 5, 6, 7, 1, 10.5f, 2, 20.5f, 9},
  };
  const Bytes bytes = writeFontCacheIndex(entries);
  std::vector<FontCacheIndexEntry> back;
  std::string error;
  // The reader returns false on success and fills error otherwise.
  ASSERT_FALSE(readFontCacheIndex(bytes.data(), bytes.size(), back, error)) << error;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].face, "face");
  EXPECT_EQ(back[0].codeWord, 0x10180041u);
  EXPECT_EQ(back[1].left, 10.5f);
  EXPECT_EQ(back[1].page, 1u);

  Bytes huge = bytes;
  huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;  // count overruns
  Bytes longFace = bytes;
  longFace[4] = 0xFF;  // face length overruns
  Bytes trailing = bytes;
  trailing.push_back(0);
  // Bytes produced by the writer itself, so the reader must reject this entry by its values (left
  // 9, later fields 3) rather than by length.
  Bytes insideOut = writeFontCacheIndex({{"f", 0, 0, 0, 0, 0, 9, 0, 3, 3}});
  for (const Bytes& damaged :
       {Bytes(), Bytes(bytes.begin(), bytes.end() - 1), huge, longFace, trailing, insideOut}) {
    // Each damaged input must both fail and explain why.
    EXPECT_TRUE(readFontCacheIndex(damaged.data(), damaged.size(), back, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace velmora
