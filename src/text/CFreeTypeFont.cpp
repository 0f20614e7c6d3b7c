// The FreeType font and its process-wide table of open font files (file name to
// COneFont; an entry lives while some font uses it).
#include "text/CFreeTypeFont.h"

#include "file/CFile.h"
#include "file/Charset.h"

namespace velmora {

namespace {

// Font files larger than this are refused before they are read whole.
constexpr int kMaxFontFileBytes = 64 << 20;

// weak_ptr entries do not keep a file open. A file closes when its last CFreeTypeFont drops it,
// and its expired entry stays until release erases it or acquire replaces it.
std::map<std::string, std::weak_ptr<CFreeTypeFont::COneFont>>& fontTable() {
  static std::map<std::string, std::weak_ptr<CFreeTypeFont::COneFont>> table;
  return table;
}

}  // namespace

CFreeTypeFont::CFreeTypeFont(CharsetMode mode, std::shared_ptr<CFileFactory> factory)
    : CFont(mode), m_factory(std::move(factory)) {}

CFreeTypeFont::~CFreeTypeFont() {
  release();
}

// Expired entries stay in the table but are not counted.
std::size_t CFreeTypeFont::openFileCount() {
  std::size_t count = 0;
  for (const auto& entry : fontTable())
    if (!entry.second.expired()) ++count;
  return count;
}

// m_font is reset first so that expired() reflects this font's drop. The entry is erased only if
// no other font still holds the file.
void CFreeTypeFont::release() {
  m_font.reset();
  if (!m_fileKey.empty()) {
    auto& table = fontTable();
    const auto entry = table.find(m_fileKey);
    if (entry != table.end() && entry->second.expired()) table.erase(entry);
  }
  m_fileKey.clear();
}

std::shared_ptr<CFreeTypeFont::COneFont> CFreeTypeFont::acquire(const std::string& fileName,
                                                                std::string& error) {
  auto& table = fontTable();
  const auto known = table.find(fileName);
  // A live entry is shared as it is, without rereading the file or checking its size.
  if (known != table.end())
    if (auto shared = known->second.lock()) return shared;
  if (!m_factory) {
    error = "no file factory";
    return nullptr;
  }
  std::shared_ptr<CFile> file = m_factory->create();
  // open returns true on failure.
  if (!file || file->open(fileName.c_str())) {
    error = "no font file \"" + fileName + "\"";
    return nullptr;
  }
  const int size = file->size();
  // A size of 0, or anything above 64 MiB (64 << 20 bytes), is refused before memory is reserved.
  if (size <= 0 || size > kMaxFontFileBytes) {
    error = "font file \"" + fileName + "\" is empty or too large";
    return nullptr;
  }
  auto bytes = std::make_shared<CFreeTypeFace::Bytes>(std::size_t(size));
  const int got = file->read(bytes->data(), unsigned(size));
  file->close();
  if (got != size) {
    error = "font file \"" + fileName + "\" could not be read whole";
    return nullptr;
  }
  std::string reason;
  // The bytes are handed over to the face, and face index 0 opens the first face of a collection.
  auto face = CFreeTypeFace::open(std::move(bytes), 0, reason);
  if (!face) {
    error = "font file \"" + fileName + "\": " + reason;
    return nullptr;
  }
  auto font = std::make_shared<COneFont>(std::move(face));
  // Assigning replaces any expired entry for the same name.
  table[fileName] = font;
  return font;
}

bool CFreeTypeFont::create(const std::string& face, int charset, std::uint8_t size, bool bold, bool italic) {
  // An open font with the same face name and size is kept as it is, and false means success here,
  // whatever bold, italic or charset ask for.
  if (m_font && face == m_faceName && size == m_size) return false;
  if (size == 0) return fail("size 0");
  // "@a.ttf" opens "a.ttf" as a vertical face, while "@" alone leaves an empty name and fails.
  const bool vertical = !face.empty() && face[0] == '@';
  const std::string fileName = vertical ? face.substr(1) : face;
  if (fileName.empty()) return fail("no face name");
  std::string error;
  std::shared_ptr<COneFont> font = acquire(fileName, error);
  if (!font) return fail(error);
  // The size is applied to the shared face only when it differs, and a refusal fails before this
  // font's own state changes.
  if (font->face().appliedSize() != size && font->face().applySize(size))
    return fail("font file \"" + fileName + "\" refuses size " + std::to_string(size));
  // release runs only after the new file is held, so reopening the same file at another size keeps
  // its table entry alive instead of erasing it and rereading the file.
  release();
  m_font = std::move(font);
  m_fileKey = fileName;
  m_faceName = face;
  m_vertical = vertical;
  m_size = size;
  const CFreeTypeFace::Metrics metrics = m_font->face().metrics();
  m_ascent = metrics.ascent;
  setLineMetrics(metrics.strikeoutSize, metrics.strikeoutPosition, metrics.underscoreSize,
                 metrics.underscorePosition);
  m_lastError.clear();
  return false;
}

bool CFreeTypeFont::getGlyph(std::uint32_t code, GlyphBitmap& glyph) {
  // true is failure, as in create.
  if (!m_font) return true;
  CFreeTypeFace& face = m_font->face();
  // Another font sharing this file may have applied its own size since.
  if (face.appliedSize() != m_size && face.applySize(m_size)) return true;
  const char32_t character = unicodeOfCode(m_charsetMode, code);
  // A nonzero code with no Unicode character in the charset mode has no glyph, while code 0 goes
  // on to render as character 0.
  if (character == 0 && code != 0) return true;
  CFreeTypeFace::RenderOptions options;
  options.vertical = m_vertical;
  return face.render(character, isUprightInVerticalText(m_charsetMode, code), options, m_size, m_ascent,
                     glyph);
}

}  // namespace velmora
