// FreeType and HarfBuzz behind CFreeTypeFace.
#include "text/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <cstring>

namespace velmora {

// Handles releases the HarfBuzz objects first: the font before its face, and the face before its
// blob. It then releases the FreeType face before its library. The null checks let open() drop a
// half-built Handles on any early return.
struct CFreeTypeFace::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_blob_t* blob = nullptr;
  hb_face_t* hbFace = nullptr;
  hb_font_t* hbFont = nullptr;

  ~Handles() {
    if (hbFont != nullptr) hb_font_destroy(hbFont);
    if (hbFace != nullptr) hb_face_destroy(hbFace);
    if (blob != nullptr) hb_blob_destroy(blob);
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

// The limit keeps the size within the casts to FT_Long and unsigned in open.
constexpr long kMaxFontBytes = 0x7FFFFFFF;

// FT_MulFix with the vertical scale turns font units into 26.6 fixed point; dividing by 64
// truncates toward zero to whole pixels.
int scaleToPixels(FT_Face face, long units) {
  return int(FT_MulFix(units, face->size->metrics.y_scale) / 64);
}

}  // namespace

std::shared_ptr<CFreeTypeFace> CFreeTypeFace::open(std::shared_ptr<const Bytes> bytes, int index,
                                                   std::string& error) {
  if (!bytes || bytes->empty() || bytes->size() > std::size_t(kMaxFontBytes)) {
    error = "the font file is empty or too large";
    return nullptr;
  }
  // Held by unique_ptr, so every early return below frees whatever has been created so far.
  auto handles = std::make_unique<Handles>();
  if (FT_Init_FreeType(&handles->library) != 0) {
    error = "FreeType could not start";
    return nullptr;
  }
  // FreeType reads the font from bytes without copying it, and so does the read-only HarfBuzz blob
  // below. That is why the face keeps bytes in m_bytes for its whole life.
  const FT_Error status =
      FT_New_Memory_Face(handles->library, bytes->data(), FT_Long(bytes->size()), index, &handles->face);
  if (status != 0) {
    error = "not a font file FreeType can read (error " + std::to_string(status) + ")";
    return nullptr;
  }
  if (!FT_IS_SCALABLE(handles->face)) {
    error = "the face has no outlines";
    return nullptr;
  }
  handles->blob = hb_blob_create(reinterpret_cast<const char*>(bytes->data()), unsigned(bytes->size()),
                                 HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  handles->hbFace = hb_face_create(handles->blob, unsigned(index));
  handles->hbFont = hb_font_create(handles->hbFace);
  // The constructor is private, so the shared_ptr is built from a plain new.
  return std::shared_ptr<CFreeTypeFace>(new CFreeTypeFace(std::move(bytes), std::move(handles)));
}

CFreeTypeFace::CFreeTypeFace(std::shared_ptr<const Bytes> bytes, std::unique_ptr<Handles> handles)
    : m_bytes(std::move(bytes)), m_handles(std::move(handles)) {}

CFreeTypeFace::~CFreeTypeFace() = default;

// True on failure. A non-positive size or a refused request leaves m_appliedSize unchanged. The
// height is in 26.6 fixed point: 16 pixels requests 1024. A zero width follows the height.
bool CFreeTypeFace::applySize(int size) {
  if (size <= 0) return true;
  // A cell request: ascender minus descender spans size pixels, as a font height does.
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_CELL;
  request.width = 0;
  request.height = FT_Long(size) * 64;
  request.horiResolution = 0;
  request.vertResolution = 0;
  if (FT_Request_Size(m_handles->face, &request) != 0) return true;
  m_appliedSize = size;
  return false;
}

CFreeTypeFace::Metrics CFreeTypeFace::metrics() const {
  FT_Face face = m_handles->face;
  Metrics m;
  // Every metric stays zero until applySize has succeeded.
  if (face->size == nullptr || m_appliedSize <= 0) return m;
  // Example: ascender 880, 1000 units per em and 16 pixels per em give 14080 / 1000 = 14. The max
  // guards against a zero em size.
  m.ascent = int(long(face->ascender) * face->size->metrics.y_ppem / std::max<int>(face->units_per_EM, 1));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Without an OS/2 average width, half the em width in pixels is used.
  m.averageWidth = os2 != nullptr && os2->xAvgCharWidth > 0
                       ? int(FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale) / 64)
                       : int(face->size->metrics.x_ppem / 2);
  m.underscoreSize = std::max(1, scaleToPixels(face, face->underline_thickness));
  // FreeType measures the underline position upward from the baseline, negative below it. With
  // ascent 14 and a position of -100 units at 16 ppem and 1000 units per em, the scaled value is
  // -102 in 26.6, which is -1 pixel, so the underline lies at row 15.
  m.underscorePosition = m.ascent - scaleToPixels(face, face->underline_position);
  if (os2 != nullptr && os2->yStrikeoutSize > 0) {
    m.strikeoutSize = std::max(1, scaleToPixels(face, os2->yStrikeoutSize));
    m.strikeoutPosition = m.ascent - scaleToPixels(face, os2->yStrikeoutPosition);
  } else {
    m.strikeoutSize = m.underscoreSize;
    // Without OS/2 strikeout data the line sits a third of the ascent above the baseline: ascent
    // 14 gives row 10.
    m.strikeoutPosition = m.ascent - m.ascent / 3;
  }
  return m;
}

unsigned CFreeTypeFace::glyphIndex(char32_t character, bool vertical) {
  FT_Face face = m_handles->face;
  // A face without a character map is indexed by the code itself.
  const unsigned plain = face->charmap != nullptr ? FT_Get_Char_Index(face, character) : unsigned(character);
  // Glyph index 0 is the missing glyph, so no vertical alternate is looked up for it.
  return vertical && plain != 0 ? verticalGlyphIndex(character, plain) : plain;
}

unsigned CFreeTypeFace::verticalGlyphIndex(char32_t character, unsigned plain) {
  const auto known = m_verticalGlyphs.find(character);
  // Results are cached per character, so each character is shaped at most once (up to three
  // passes).
  if (known != m_verticalGlyphs.end()) return known->second;
  // Faces register their vertical alternates under kana, han or the default script;
  // the first script that changes the glyph wins.
  static const hb_script_t scripts[] = {HB_SCRIPT_KATAKANA, HB_SCRIPT_HAN, HB_SCRIPT_COMMON};
  static const hb_feature_t features[] = {{HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u},
                                          {HB_TAG('v', 'r', 't', '2'), 1, 0, ~0u}};
  unsigned result = plain;
  for (hb_script_t script : scripts) {
    hb_buffer_t* buffer = hb_buffer_create();
    const std::uint32_t text = character;
    hb_buffer_add_utf32(buffer, &text, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_shape(m_handles->hbFont, buffer, features, 2);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    // Any result other than exactly one glyph counts as no change.
    const unsigned shaped = count == 1 ? infos[0].codepoint : plain;
    hb_buffer_destroy(buffer);
    if (shaped != plain && shaped != 0) {
      result = shaped;
      break;
    }
  }
  // The plain glyph is cached as well when no script changed it, so a failed lookup is not
  // repeated.
  m_verticalGlyphs.emplace(character, result);
  return result;
}

bool CFreeTypeFace::loadAndRender(unsigned index, const RenderOptions& options) {
  FT_Face face = m_handles->face;
  const bool synthesise = options.bold || options.italic;
  // True on failure. Without synthesis, loading and rendering happen in one call.
  if (!synthesise) return FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0;
  // NO_BITMAP loads the outline even where the face has embedded bitmaps, so that emboldening and
  // shearing have something to act on. A slot that is still not an outline is rendered unchanged.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return true;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // 64 is one pixel in 26.6, and it widens horizontally only; render adds the matching pixel to
    // the advance.
    if (options.bold) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    if (options.italic) {
      // The xy coefficient 0x3333 / 0x10000 is about 0.2, so each point moves right by a fifth of
      // its height above the baseline.
      const FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // about 11 degrees
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  return FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0;
}

void CFreeTypeFace::takeBitmap(int ascent, GlyphBitmap& glyph) {
  FT_GlyphSlot slot = m_handles->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Offsets are clamped to zero to keep GlyphBitmap's rule that left and top are never negative.
  glyph.left = std::max(0, int(slot->bitmap_left));
  glyph.top = std::max(0, ascent - int(slot->bitmap_top));
  glyph.width = int(bitmap.width);
  glyph.rows = int(bitmap.rows);
  glyph.bytesPerPixel = 1;
  // The image points straight into FreeType's slot, so it is valid only until the next glyph load.
  if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch >= 0) {
    glyph.pixels = bitmap.buffer;
    glyph.pitch = bitmap.pitch;
    return;
  }
  // Monochrome or bottom-up bitmaps become top-down coverage of 0 or 255.
  FT_Bitmap gray;
  FT_Bitmap_Init(&gray);
  FT_Bitmap_Convert(m_handles->library, &bitmap, &gray, 1);
  // A converted monochrome bitmap has 2 grays, so levels is 1 and pixels become 0 or 255. With 256
  // grays, levels is 255 and the values stay as they are.
  const int levels = std::max(1, int(gray.num_grays) - 1);
  m_converted.assign(std::size_t(gray.width) * gray.rows, 0);
  for (unsigned y = 0; y < gray.rows; ++y)
    for (unsigned x = 0; x < gray.width; ++x)
      m_converted[y * gray.width + x] =
          std::uint8_t(gray.buffer[y * unsigned(std::abs(gray.pitch)) + x] * 255 / levels);
  FT_Bitmap_Done(m_handles->library, &gray);
  glyph.pixels = m_converted.data();
  // The converted copy is packed tightly, one byte per pixel.
  glyph.pitch = int(glyph.width);
}

// Source pixel (x, y) lands at row width-1-x, column y, so the left column becomes the bottom row.
// For a 3-wide, 2-row image, (0, 0) goes to row 2, column 0. The image lives in m_turned until the
// next turn.
void CFreeTypeFace::turnAnticlockwise(GlyphBitmap& glyph) {
  // Vertical lines are laid out as horizontal lines turned a quarter clockwise, so an
  // upright glyph is stored turned a quarter the other way.
  const int cellWidth = glyph.advance;
  m_turned.assign(std::size_t(glyph.width) * glyph.rows, 0);
  for (int y = 0; y < glyph.rows; ++y)
    for (int x = 0; x < glyph.width; ++x)
      m_turned[std::size_t(glyph.width - 1 - x) * glyph.rows + y] =
          glyph.pixels[std::size_t(y) * glyph.pitch + x];
  GlyphBitmap turned;
  turned.pixels = m_turned.data();
  turned.advance = glyph.cellHeight;
  turned.cellHeight = cellWidth;
  turned.left = glyph.top;
  // The gap to the right edge of the old cell becomes the gap to the top: advance 16, left 2 and
  // width 10 give top 4. widenCell has already run, so this is never negative.
  turned.top = cellWidth - glyph.left - glyph.width;
  if (glyph.width == 0 || glyph.rows == 0) turned.left = turned.top = 0;
  turned.width = glyph.rows;
  turned.rows = glyph.width;
  turned.bytesPerPixel = 1;
  turned.pitch = glyph.rows;
  glyph = turned;
}

bool CFreeTypeFace::render(char32_t character, bool upright, const RenderOptions& options, int size,
                           int ascent, GlyphBitmap& glyph) {
  const bool turn = options.vertical && upright;
  // Only upright characters of vertical text use the vertical alternate and are turned. On
  // failure, glyph is left untouched.
  if (loadAndRender(glyphIndex(character, turn), options)) return true;
  glyph = GlyphBitmap();
  // The 26.6 advance is truncated to whole pixels, plus the pixel that emboldening adds.
  glyph.advance = int(m_handles->face->glyph->advance.x / 64) + (options.bold ? 1 : 0);
  glyph.cellHeight = size;
  takeBitmap(ascent, glyph);
  // widenCell runs before the turn so that the turned offsets stay non-negative.
  glyph.widenCell();
  if (turn) turnAnticlockwise(glyph);
  return false;
}

}  // namespace velmora
