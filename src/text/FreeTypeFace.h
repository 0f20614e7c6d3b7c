// CFreeTypeFace: one TrueType/OpenType face opened from memory, rasterised by FreeType
// into 8-bit coverage, with HarfBuzz for the vertical alternates ("vert"/"vrt2") of
// vertical-writing faces. The back end of the FreeType font and the system font; no
// other file of the engine calls FreeType or HarfBuzz. The face keeps its bytes alive
// and has a FreeType library instance of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/GlyphBitmap.h"

namespace velmora {

class CFreeTypeFace {
 public:
  using Bytes = std::vector<std::uint8_t>;

  struct Metrics {
    int ascent = 0;                                  // pixels above the baseline
    int averageWidth = 0;                            // the face's average character width
    int underscoreSize = 0, underscorePosition = 0;  // positions: rows from the cell top
    int strikeoutSize = 0, strikeoutPosition = 0;
  };
  struct RenderOptions {
    bool bold = false;      // embolden the outline (the advance grows by one pixel)
    bool italic = false;    // shear the outline
    bool vertical = false;  // vertical alternate, and upright characters turned a quarter anticlockwise
  };

  // Opens face index of a font file held in bytes; nullptr and a reason on failure.
  static std::shared_ptr<CFreeTypeFace> open(std::shared_ptr<const Bytes> bytes, int index,
                                             std::string& error);
  ~CFreeTypeFace();
  CFreeTypeFace(const CFreeTypeFace&) = delete;
  CFreeTypeFace& operator=(const CFreeTypeFace&) = delete;

  // Requests a character cell size pixels high. True on failure.
  bool applySize(int size);
  int appliedSize() const { return m_appliedSize; }
  // Metrics at the applied size.
  Metrics metrics() const;

  // Rasterises the glyph of a Unicode character for a cell size pixels high whose
  // baseline lies ascent rows below its top, and widens the cell. pixels stay valid
  // until the next render. True on failure (FreeType refused the glyph).
  bool render(char32_t character, bool upright, const RenderOptions& options, int size, int ascent,
              GlyphBitmap& glyph);

 private:
  struct Handles;
  CFreeTypeFace(std::shared_ptr<const Bytes> bytes, std::unique_ptr<Handles> handles);
  unsigned glyphIndex(char32_t character, bool vertical);
  unsigned verticalGlyphIndex(char32_t character, unsigned plain);
  bool loadAndRender(unsigned index, const RenderOptions& options);
  void takeBitmap(int ascent, GlyphBitmap& glyph);
  void turnAnticlockwise(GlyphBitmap& glyph);

  std::shared_ptr<const Bytes> m_bytes;
  std::unique_ptr<Handles> m_handles;
  int m_appliedSize = -1;
  std::unordered_map<char32_t, unsigned> m_verticalGlyphs;
  std::vector<std::uint8_t> m_converted;  // bitmaps FreeType delivers in another form
  std::vector<std::uint8_t> m_turned;     // upright glyphs of vertical faces
};

}  // namespace velmora
