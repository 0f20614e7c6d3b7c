// The rendered font: header metrics, entry decoding and blank synthesis.
#include "text/CRenderedFont.h"

#include "file/Charset.h"
#include "render/CImageLoaders.h"
#include "render/CSurface.h"
#include "file/CIni.h"
#include "text/CRenderedFontFile.h"

namespace velmora {

namespace {

// Caps the size of an "rft3" INI header entry. A larger header counts as unreadable, and
// readHeader then reports failure without trying the older formats.
constexpr int kMaxHeaderBytes = 64 * 1024;

}  // namespace

// m_factory is declared before m_loader, so it is already set when the default loader is built
// from it. A null loader gets the engine's default image loaders.
CRenderedFont::CRenderedFont(CharsetMode mode, std::shared_ptr<CFileFactory> factory,
                             std::shared_ptr<IImageLoader> loader)
    : CFont(mode),
      m_factory(std::move(factory)),
      m_loader(loader ? std::move(loader) : CImageLoaders::createDefault(m_factory)),
      m_surface(std::make_unique<CSurface>()) {}

CRenderedFont::~CRenderedFont() = default;

// For example, face "Face" and size 24 give "Face_24.rft".
std::string CRenderedFont::fileNameFor(const std::string& face, int size) {
  return face + "_" + std::to_string(size) + ".rft";
}

// Returns true on failure. Code 0 has a slot only in the "rft3" layout, so the first open succeeds
// only for that format. For "rft0" to "rft2" it fails and the probe below decides instead.
bool CRenderedFont::readHeader(const std::string& fileName) {
  CRenderedFontFile header(m_factory);
  if (!header.open(fileName, 0)) {
    // An "rft3" file: the entry of code 0 is the INI header.
    std::string text;
    if (header.size() > kMaxHeaderBytes || !header.readAll(text)) return true;
    CIni ini(CharsetUtf8);
    ini.parse(text);
    setLineMetrics(ini.getInt("FONT", "STRIKEOUT_SIZE", 0), ini.getInt("FONT", "STRIKEOUT_POSITION", 0),
                   ini.getInt("FONT", "UNDERSCORE_SIZE", 0), ini.getInt("FONT", "UNDERSCORE_POSITION", 0));
    // For "rft3" the colour flag comes from the header's COLOR_32 key, not from the magic.
    m_color = ini.getInt("FONT", "COLOR_32", 0) != 0;
    return false;
  }
  CRenderedFontFile probe(m_factory);
  // 0x41 lies in the first range of every older format, so any intact "rft0" to "rft2" file has a
  // slot for it. Without that entry the font is refused. These formats carry no line metrics, so
  // they are zeroed.
  if (probe.open(fileName, 0x41)) return true;
  setLineMetrics(0, 0, 0, 0);
  m_color = probe.isColor();
  return false;
}

bool CRenderedFont::create(const std::string& face, int charset, std::uint8_t size, bool bold, bool italic) {
  const std::string fileName = fileNameFor(face, size);
  // Asking again for the loaded file does nothing. When the header read fails, m_fileName and
  // m_size keep the previous font.
  if (fileName == m_fileName) return false;
  if (readHeader(fileName)) return fail("no readable rendered font \"" + fileName + "\"");
  m_fileName = fileName;
  m_size = size;
  m_lastError.clear();
  return false;
}

// Returns false when it synthesises a blank. The half-width blank rounds up: size 24 gives advance
// 12, and size 25 gives 13. A full-width blank is the size wide. Any other code gets an empty
// glyph and true.
bool CRenderedFont::blankGlyph(std::uint32_t code, GlyphBitmap& glyph) const {
  glyph = GlyphBitmap();
  glyph.cellHeight = m_size;
  if (code == 0x20) {
    glyph.advance = (m_size + 1) / 2;
    return false;
  }
  if (isFullWidthBlank(m_charsetMode, code)) {
    glyph.advance = m_size;
    return false;
  }
  return true;
}

// Copies the decoded surface into m_pixels at 1 byte per pixel, or 4 for a colour font.
// glyph.pixels points into that buffer, so it is valid only until the next getGlyph. For example,
// a 10 by 12 colour image gives 480 bytes with a pitch of 40.
void CRenderedFont::takeImage(GlyphBitmap& glyph) {
  CSurface& image = *m_surface;
  const int width = image.getWidth(), height = image.getHeight();
  const int bytesPerPixel = m_color ? 4 : 1;
  m_pixels.assign(std::size_t(width) * height * bytesPerPixel, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = image.getRow(y);
    std::uint8_t* out = m_pixels.data() + std::size_t(y) * width * bytesPerPixel;
    for (int x = 0; x < width; ++x) {
      // A grey image in a colour font is spread over the three colour bytes with an opaque alpha.
      if (image.getFormat() == ISurface::FORMAT_GREY) {
        const std::uint8_t v = in[x];
        if (m_color) {
          out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = v;
          out[x * 4 + 3] = 255;
        } else {
          out[x] = v;
        }
      } else if (m_color) {
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = in[x * 4 + c];
      } else {
        // Coverage from a 32-bit image: its alpha, or for an opaque image its grey level.
        out[x] = image.getFormat() == ISurface::FORMAT_ARGB ? in[x * 4 + 3] : in[x * 4];
      }
    }
  }
  glyph = GlyphBitmap();
  glyph.pixels = m_pixels.data();
  glyph.advance = glyph.width = width;
  glyph.cellHeight = glyph.rows = height;
  glyph.bytesPerPixel = bytesPerPixel;
  glyph.pitch = width * bytesPerPixel;
}

// Each call reopens the file and finds the entry again. A code with no entry falls back to blank
// synthesis. A failed decode, or an image with a zero width or height, is a missing glyph.
bool CRenderedFont::getGlyph(std::uint32_t code, GlyphBitmap& glyph) {
  if (m_fileName.empty()) return true;
  CRenderedFontFile entry(m_factory);
  if (entry.open(m_fileName, code)) return blankGlyph(code, glyph);
  if (m_loader->load(*m_surface, entry) || m_surface->getWidth() <= 0 || m_surface->getHeight() <= 0)
    return true;
  takeImage(glyph);
  return false;
}

}  // namespace velmora
