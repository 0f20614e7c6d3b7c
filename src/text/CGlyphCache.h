// CGlyphCache: the process-wide glyph cache (key to finished cell) with the atlas table
// (one CAtlas per size bucket, size / 8) that new cells are placed in. Entries are
// never removed while the process runs; they keep the order in which they were first
// made, which is also the order of a saved "index.dat". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/CAtlas.h"
#include "text/CClippedSurface.h"

namespace velmora {

class CFileFactory;
class IGraphicsRenderer;

struct GlyphKey {
  std::string face;
  std::uint32_t color = 0, shadowColor = 0, outlineColor = 0;
  std::uint32_t codeWord = 0;  // style << 24 | size << 16 | character code

  bool operator==(const GlyphKey& other) const {
    return face == other.face && color == other.color && shadowColor == other.shadowColor &&
           outlineColor == other.outlineColor && codeWord == other.codeWord;
  }
  static std::uint32_t makeCodeWord(std::uint8_t style, std::uint8_t size, std::uint32_t code) {
    return std::uint32_t(style) << 24 | std::uint32_t(size) << 16 | (code & 0xFFFF);
  }
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const;
};

class CGlyphCache {
 public:
  static CGlyphCache& instance();

  // nullptr when the key has no cell yet.
  const CClippedSurface* find(const GlyphKey& key) const;
  // Adds the cell, or replaces the cell of a key already present (keeping its place).
  void insert(const GlyphKey& key, const CClippedSurface& cell);
  // The same, taking the key and cell over (a cell just drawn).
  void insert(GlyphKey&& key, CClippedSurface&& cell);
  std::size_t size() const { return m_entries.size(); }
  // Visits every entry in cache order.
  void forEach(const std::function<void(const GlyphKey&, const CClippedSurface&)>& visit) const;

  // The atlas of a size's bucket, made on first use with renderer's surfaces.
  CAtlas& atlasFor(std::uint8_t size, const std::shared_ptr<IGraphicsRenderer>& renderer);

  // Writes one PNG per page ("0.png", "1.png"...) and "index.dat" into directory (a
  // path prefix ending in a separator; the folder is made if missing). charset is that
  // of the name. True on failure, which is logged.
  bool save(const std::string& directory, int charset) const;
  // Loads the pages and "index.dat" of a saved cache through the file factory (so from
  // archives too) and adds every entry, replacing cells of equal keys. A damaged index
  // adds nothing; entries whose page is missing are skipped. Both are logged. True
  // when nothing could be restored.
  bool restore(CFileFactory& factory, const std::string& directory,
               const std::shared_ptr<IGraphicsRenderer>& renderer);

  // Forgets every entry and atlas (tests that need a fresh process state).
  void resetForTests();

 private:
  struct Entry {
    GlyphKey key;
    CClippedSurface cell;
  };

  std::vector<Entry> m_entries;
  std::unordered_map<GlyphKey, std::size_t, GlyphKeyHash> m_index;
  std::map<int, std::unique_ptr<CAtlas>> m_atlases;
};

}  // namespace velmora
