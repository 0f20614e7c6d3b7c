// The system font over the platform's font catalogue. Open faces are shared through a
// process-wide table keyed by file and face index.
#include "text/CSystemFont.h"

#include <fstream>
#include <iterator>
#include <map>

#include "file/Charset.h"
#include "platform/FontCatalog.h"

namespace velmora {

namespace {

// The installed-face sets, one per charset mode, filled on first use.
std::map<int, std::set<std::string>>& faceSets() {
  static std::map<int, std::set<std::string>> sets;
  return sets;
}

// Weak pointers keyed by "file#index". A face stays shared while any font holds it and is opened
// again after the last holder drops it.
std::map<std::string, std::weak_ptr<CFreeTypeFace>>& openFaces() {
  static std::map<std::string, std::weak_ptr<CFreeTypeFace>> faces;
  return faces;
}

// faces[key] inserts an empty entry on first lookup, and an expired entry also fails to lock, so
// both cases read the file again. The whole file is read into one shared buffer for
// CFreeTypeFace::open. A failed open is not stored.
std::shared_ptr<CFreeTypeFace> openInstalledFace(const platform::FaceLocation& location, std::string& error) {
  const std::string key = location.file + "#" + std::to_string(location.index);
  auto& faces = openFaces();
  if (auto shared = faces[key].lock()) return shared;
  std::ifstream in(location.file, std::ios::binary);
  if (!in) {
    error = "cannot read " + location.file;
    return nullptr;
  }
  auto bytes = std::make_shared<CFreeTypeFace::Bytes>((std::istreambuf_iterator<char>(in)),
                                                      std::istreambuf_iterator<char>());
  auto face = CFreeTypeFace::open(std::move(bytes), location.index, error);
  if (face) faces[key] = face;
  return face;
}

}  // namespace

CSystemFont::CSystemFont(CharsetMode mode) : CFont(mode) {}
CSystemFont::~CSystemFont() = default;

// Family names that convert to an empty string in the mode's charset are skipped. The returned
// reference stays valid until forgetInstalledFaces.
const std::set<std::string>& CSystemFont::installedFaces(CharsetMode mode) {
  auto& sets = faceSets();
  const auto known = sets.find(mode);
  if (known != sets.end()) return known->second;
  std::set<std::string>& names = sets[mode];
  for (const platform::InstalledFamily& family : platform::installedFamilies()) {
    const std::string name = convertCharset(family.name, CharsetUtf8, mode);
    if (name.empty()) continue;
    names.insert(name);
    if (family.japanese) names.insert("@" + name);
  }
  return names;
}

// Fonts that hold a face keep it. Only the shared table is emptied.
void CSystemFont::forgetInstalledFaces() {
  faceSets().clear();
  openFaces().clear();
}

// A failed create keeps the face the font had, so that a renderer keeping this font as
// its current one after a failed face change still draws.
bool CSystemFont::create(const std::string& face, int charset, std::uint8_t size, bool bold, bool italic) {
  if (size == 0) return fail("size 0");
  if (installedFaces(m_charsetMode).count(face) == 0) return fail("no installed face \"" + face + "\"");
  // face is not empty here, since empty names never enter the installed set.
  const bool vertical = face[0] == '@';
  const std::string family = convertCharset(vertical ? face.substr(1) : face, m_charsetMode, CharsetUtf8);
  platform::FaceLocation location;
  if (!platform::locateFace(family, bold, italic, location)) return fail("no file for face \"" + face + "\"");
  std::string error;
  std::shared_ptr<CFreeTypeFace> opened = openInstalledFace(location, error);
  if (!opened) return fail("installed face \"" + face + "\": " + error);
  if (opened->applySize(size))
    return fail("installed face \"" + face + "\" refuses size " + std::to_string(size));
  m_face = std::move(opened);
  m_size = size;
  // Bold and italic are synthesised only when asked for and the located file lacks that style
  // itself.
  m_options.bold = bold && !location.bold;
  m_options.italic = italic && !location.italic;
  m_options.vertical = vertical;
  const CFreeTypeFace::Metrics metrics = m_face->metrics();
  m_ascent = metrics.ascent;
  m_halfBlankAdvance = metrics.averageWidth;
  setLineMetrics(metrics.strikeoutSize, metrics.strikeoutPosition, metrics.underscoreSize,
                 metrics.underscorePosition);
  m_lastError.clear();
  return false;
}

// EUC-JP mode never produces a glyph. The face may be shared with fonts of another size, so this
// font's size is applied again before rendering.
bool CSystemFont::getGlyph(std::uint32_t code, GlyphBitmap& glyph) {
  if (!m_face || m_charsetMode == CharsetEucJp) return true;
  if (m_face->appliedSize() != m_size && m_face->applySize(m_size)) return true;
  const char32_t character = unicodeOfCode(m_charsetMode, code);
  const bool rendered =
      character != 0 && !m_face->render(character, isUprightInVerticalText(m_charsetMode, code), m_options,
                                        m_size, m_ascent, glyph);
  // A drawn image still fails when its advance or cell height is not positive. A code with no
  // Unicode value skips rendering and is handled as a possible blank.
  if (rendered && glyph.width > 0 && glyph.rows > 0) return glyph.advance <= 0 || glyph.cellHeight <= 0;
  // Blanks have no image: their advances come from the face's average width.
  glyph = GlyphBitmap();
  glyph.cellHeight = m_size;
  // For example, an average width of 11 gives a space 11 wide and a full-width blank 22 wide.
  if (code == 0x20)
    glyph.advance = m_halfBlankAdvance;
  else if (isFullWidthBlank(m_charsetMode, code))
    glyph.advance = 2 * m_halfBlankAdvance;
  else
    return true;
  return false;
}

}  // namespace velmora
