// The glyph renderer at 24 px over 2,000 common kana and kanji of the committed face:
// cached cells (the goal: ten times bare FreeType), first rasterisation against bare
// FreeType rendering the same glyphs (the goal: within 10 %), and the atlas memory the
// 2,000 cells take.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <vector>

#include "file/CFile.h"
#include "file/Charset.h"
#include "text/CAtlas.h"
#include "text/CFontRenderer.h"
#include "text/CGlyphCache.h"

namespace {

using namespace velmora;

// Shared by FolderFile and BM_BareFreeType, so both read the same face file from the source tree.
const std::string kFontFolder = std::string(VELMORA_SOURCE_DIR) + "/games/demo/fonts";

// Hiragana and katakana, then the kanji of JIS level 1 in code order: 2,000 characters.
std::vector<std::uint32_t> commonCharacters() {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t c = 0x3041; c <= 0x3093; ++c) codes.push_back(c);
  for (std::uint32_t c = 0x30A1; c <= 0x30F6; ++c) codes.push_back(c);
  // The remaining 1,831 slots (2,000 minus 83 hiragana and 86 katakana) come from walking
  // Shift_JIS codes upward from 0x889F. Any code whose Unicode value falls below 0x4E00 is
  // skipped, so the loop runs until the vector holds exactly 2,000.
  for (std::uint32_t sjis = 0x889F; codes.size() < 2000; ++sjis)
    if (const char32_t u = unicodeOfCode(CharsetShiftJis, sjis); u >= 0x4E00) codes.push_back(u);
  return codes;
}

// Resolves every requested name inside kFontFolder, so the renderer reads the font as a loose file
// with no archive in between.
class FolderFile : public CFile {
 public:
  bool open(const char* name) override { return openStream(kFontFolder + "/" + name); }
};
class FolderFactory : public CFileFactory {
 public:
  std::shared_ptr<CFile> create() override { return std::make_shared<FolderFile>(); }
};

std::shared_ptr<CFontRenderer> makeRenderer() {
  auto renderer = CFontRenderer::create(CharsetUtf8, std::make_shared<FolderFactory>(), nullptr);
  renderer->setFont("velmora-gothic.ttf", 24, false, false, false, false);
  return renderer;
}

void BM_CachedGlyphs(benchmark::State& state) {
  const std::vector<std::uint32_t> codes = commonCharacters();
  // The cache is a process-wide singleton. Clearing it first makes the atlas byte delta below
  // count only the cells these 2,000 characters create.
  CGlyphCache::instance().resetForTests();
  auto renderer = makeRenderer();
  const std::uint64_t before = CAtlas::byteCount();
  for (std::uint32_t code : codes) renderer->getChar(code, 0xFFFFFF, 0, 0);
  // The growth of CAtlas::byteCount across the warm-up pass, divided by 1 << 20 to give MiB.
  state.counters["atlas_MiB"] = double(CAtlas::byteCount() - before) / (1 << 20);
  for (auto _ : state)
    for (std::uint32_t code : codes)
      benchmark::DoNotOptimize(renderer->getChar(code, 0xFFFFFF, 0, 0).rect.left);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(codes.size()));
}
BENCHMARK(BM_CachedGlyphs)->Unit(benchmark::kMicrosecond);

void BM_FirstRasterisation(benchmark::State& state) {
  const std::vector<std::uint32_t> codes = commonCharacters();
  auto renderer = makeRenderer();
  for (auto _ : state) {
    // The cache reset stays outside the timed region, so each iteration measures 2,000
    // rasterisations starting from an empty cache.
    state.PauseTiming();
    CGlyphCache::instance().resetForTests();
    state.ResumeTiming();
    for (std::uint32_t code : codes)
      benchmark::DoNotOptimize(renderer->getChar(code, 0xFFFFFF, 0, 0).rect.left);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(codes.size()));
}
BENCHMARK(BM_FirstRasterisation)->Unit(benchmark::kMillisecond);

// FreeType alone: the same face from memory, the same cell size, the same load flags.
void BM_BareFreeType(benchmark::State& state) {
  const std::vector<std::uint32_t> codes = commonCharacters();
  std::ifstream in(kFontFolder + "/velmora-gothic.ttf", std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  FT_Library library;
  FT_Face face;
  FT_Init_FreeType(&library);
  FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
  // Width 0 takes the height, 24 * 64 is 24 px in 26.6 fixed point, and zero resolutions make the
  // request a pixel size, matching the renderer's 24 px cells.
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, 24 * 64, 0, 0};
  FT_Request_Size(face, &request);
  for (auto _ : state)
    for (std::uint32_t code : codes) {
      // Each load renders into the face's single glyph slot and replaces the previous bitmap.
      FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(codes.size()));
  // The face reads straight from bytes, which must outlive it. Both are released only after the
  // timed loop.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_BareFreeType)->Unit(benchmark::kMillisecond);

}  // namespace
