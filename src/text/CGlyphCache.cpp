// The glyph cache, its atlas table, and saving and restoring it as a folder of pages.
#include "text/CGlyphCache.h"

#include <cstdio>

#include "file/CFile.h"
#include "platform/FileSystem.h"
#include "render/CPng.h"
#include "render/CSurface.h"
#include "render/IGraphicsRenderer.h"
#include "text/FontCacheIndex.h"
#include "text/TextLog.h"

namespace velmora {

namespace {

// Index files larger than this are not read (a million entries and more).
constexpr int kMaxIndexBytes = 64 << 20;

// Mixes value into seed with a fixed constant and shifts of seed, so the result depends on the
// order of combination as well as on the values.
void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

// Returns true on failure. The file is closed even after a short write, and an error from fclose,
// where buffered data may be lost, also counts as failure.
bool writeWholeFile(const std::string& name, int charset, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = platform::openForWrite(name, charset);
  if (file == nullptr) return true;
  const bool short_write = std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size();
  return std::fclose(file) != 0 || short_write;
}

// True on failure, including a negative size or one above 64 MiB. A file of 0 bytes yields an
// empty buffer.
bool readWholeFile(CFileFactory& factory, const std::string& name, std::vector<std::uint8_t>& bytes) {
  std::shared_ptr<CFile> file = factory.create();
  if (!file || file->open(name.c_str())) return true;
  const int size = file->size();
  if (size < 0 || size > kMaxIndexBytes) return true;
  bytes.resize(std::size_t(size));
  return file->read(bytes.data(), unsigned(size)) != size;
}

// Pages are copied into surfaces of the renderer that will draw them.
std::shared_ptr<ISurface> loadPage(CFileFactory& factory, const std::string& name,
                                   const std::shared_ptr<IGraphicsRenderer>& renderer) {
  // Gives nullptr when the file cannot be read, is not a PNG, or decodes to anything other than
  // ARGB.
  std::vector<std::uint8_t> bytes;
  CSurface decoded;
  if (readWholeFile(factory, name, bytes) || CPng::decodeMemory(decoded, bytes.data(), bytes.size()))
    return nullptr;
  if (decoded.getFormat() != ISurface::FORMAT_ARGB) return nullptr;
  // Without a renderer the page is a plain CSurface.
  std::shared_ptr<ISurface> page = renderer ? renderer->createSurface() : std::make_shared<CSurface>();
  if (!page || page->createPixels(decoded.getWidth(), decoded.getHeight(), ISurface::FORMAT_ARGB, 0))
    return nullptr;
  page->lock();
  // Rows are copied one at a time, 4 bytes a pixel, so each surface's own row layout is used
  // instead of assuming one contiguous block.
  for (int y = 0; y < decoded.getHeight(); ++y)
    std::copy_n(decoded.getRow(y), std::size_t(decoded.getWidth()) * 4, page->getRow(y));
  page->unlock();
  return page;
}

// Only right and bottom are checked, and strictly: on a page 512 wide, right 511 passes and 512 is
// skipped.
bool insidePage(const FontCacheIndexEntry& entry, const ISurface& page) {
  return entry.right < float(page.getWidth()) && entry.bottom < float(page.getHeight());
}

}  // namespace

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
  // Every field that GlyphKey's operator== compares takes part, so equal keys hash equally.
  std::size_t seed = std::hash<std::string>()(key.face);
  combine(seed, key.color);
  combine(seed, key.shadowColor);
  combine(seed, key.outlineColor);
  combine(seed, key.codeWord);
  return seed;
}

// Made on first use and shared by every renderer.
CGlyphCache& CGlyphCache::instance() {
  static CGlyphCache cache;
  return cache;
}

const CClippedSurface* CGlyphCache::find(const GlyphKey& key) const {
  const auto found = m_index.find(key);
  // The pointer points into m_entries. An insert that grows the vector moves the entries, so the
  // pointer must not be kept across an insert.
  return found == m_index.end() ? nullptr : &m_entries[found->second].cell;
}

void CGlyphCache::insert(const GlyphKey& key, const CClippedSurface& cell) {
  // The new key is mapped to the index it will get when pushed. When the key already exists, only
  // the cell changes and the entry keeps its position.
  const auto [found, added] = m_index.try_emplace(key, m_entries.size());
  if (!added) {
    m_entries[found->second].cell = cell;
    return;
  }
  m_entries.push_back({key, cell});
}

void CGlyphCache::insert(GlyphKey&& key, CClippedSurface&& cell) {
  // try_emplace copies the key into the map before it is moved into the entry, so the map and the
  // entry each hold their own key.
  const auto [found, added] = m_index.try_emplace(key, m_entries.size());
  if (!added) {
    m_entries[found->second].cell = std::move(cell);
    return;
  }
  m_entries.push_back({std::move(key), std::move(cell)});
}

void CGlyphCache::forEach(const std::function<void(const GlyphKey&, const CClippedSurface&)>& visit) const {
  for (const Entry& entry : m_entries) visit(entry.key, entry.cell);
}

// Sizes share an atlas by size / 8: sizes 16 to 23 use bucket 2 and size 24 uses bucket 3. The
// renderer is used only when the bucket's atlas is made, and later callers get that same atlas.
CAtlas& CGlyphCache::atlasFor(std::uint8_t size, const std::shared_ptr<IGraphicsRenderer>& renderer) {
  std::unique_ptr<CAtlas>& atlas = m_atlases[size / 8];
  if (!atlas) atlas = std::make_unique<CAtlas>(renderer);
  return *atlas;
}

void CGlyphCache::resetForTests() {
  m_entries.clear();
  m_index.clear();
  m_atlases.clear();
}

// Pages are numbered in the order in which entries first use them, and the map keeps each surface
// to one number.
bool CGlyphCache::save(const std::string& directory, int charset) const {
  std::map<const ISurface*, std::uint32_t> pageNumbers;
  std::vector<ISurface*> pages;
  std::vector<FontCacheIndexEntry> index;
  for (const Entry& entry : m_entries) {
    // Empty cells (characters without pixels) have no page to point at.
    if (entry.cell.empty()) continue;
    const auto number = pageNumbers.emplace(entry.cell.surface.get(), std::uint32_t(pages.size()));
    if (number.second) pages.push_back(entry.cell.surface.get());
    const TRect<float>& r = entry.cell.rect;
    index.push_back({entry.key.face, entry.key.color, entry.key.shadowColor, entry.key.outlineColor,
                     entry.key.codeWord, number.first->second, r.left, r.top, r.right, r.bottom});
  }
  // A folder that could not be made shows up as a failed page or index write.
  if (!directory.empty()) platform::makeDirectory(directory, charset);
  // Pages are written before the index, and the first page that fails returns before any index is
  // written.
  for (std::size_t n = 0; n < pages.size(); ++n) {
    std::vector<std::uint8_t> png;
    const std::string name = directory + std::to_string(n) + ".png";
    if (CPng::savePng(*pages[n], png, 6) || writeWholeFile(name, charset, png)) {
      textLog(1, "font cache: cannot write page " + name);
      return true;
    }
  }
  if (writeWholeFile(directory + "index.dat", charset, writeFontCacheIndex(index))) {
    textLog(1, "font cache: cannot write " + directory + "index.dat");
    return true;
  }
  return false;
}

bool CGlyphCache::restore(CFileFactory& factory, const std::string& directory,
                          const std::shared_ptr<IGraphicsRenderer>& renderer) {
  std::vector<std::shared_ptr<ISurface>> pages;
  // Pages are loaded as 0.png, 1.png and so on until the first one that cannot be loaded. A gap
  // ends the sequence, and entries on later pages are skipped.
  for (;;) {
    std::shared_ptr<ISurface> page =
        loadPage(factory, directory + std::to_string(pages.size()) + ".png", renderer);
    if (!page) break;
    pages.push_back(std::move(page));
  }
  std::vector<std::uint8_t> bytes;
  std::vector<FontCacheIndexEntry> entries;
  std::string error;
  // Pages are loaded before the index is checked, and a missing or damaged index adds nothing.
  if (readWholeFile(factory, directory + "index.dat", bytes)) {
    textLog(1, "font cache: no readable " + directory + "index.dat; the cache is not restored");
    return true;
  }
  if (readFontCacheIndex(bytes.data(), bytes.size(), entries, error)) {
    textLog(1,
            "font cache: " + directory + "index.dat is damaged (" + error + "); the cache is not restored");
    return true;
  }
  std::size_t skipped = 0;
  for (const FontCacheIndexEntry& entry : entries) {
    // Entries whose page number is beyond the loaded pages, or whose rectangle reaches past the
    // page, are skipped.
    if (entry.page >= pages.size() || !insidePage(entry, *pages[entry.page])) {
      ++skipped;
      continue;
    }
    CClippedSurface cell;
    cell.surface = pages[entry.page];
    cell.rect = TRect<float>::fromEdges(entry.left, entry.top, entry.right, entry.bottom);
    // insert replaces the cell of a key already in the cache, such as one drawn before the
    // restore.
    insert({entry.face, entry.color, entry.shadowColor, entry.outlineColor, entry.codeWord}, cell);
  }
  if (skipped != 0)
    textLog(2, "font cache: " + std::to_string(skipped) + " of " + std::to_string(entries.size()) +
                   " cells of " + directory + " point at missing or smaller pages and were skipped");
  // True only when there were entries and every one was skipped. An empty index counts as success.
  return skipped == entries.size() && !entries.empty();
}

}  // namespace velmora
