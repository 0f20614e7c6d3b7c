// CFreeTypeFont: a font whose face is a TrueType/OpenType file (or the first face of a
// collection) among the game's files, opened through the file factory so that fonts
// inside archives work. Fonts opening the same file share one COneFont from a
// process-wide table; each re-applies its own size before it renders. A face name that
// begins with "@" opens the file named by the rest as a vertical-writing face.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "text/CFont.h"
#include "text/FreeTypeFace.h"

namespace velmora {

class CFileFactory;

class CFreeTypeFont : public CFont {
 public:
  // One opened font file, shared by every CFreeTypeFont that uses it.
  class COneFont {
   public:
    explicit COneFont(std::shared_ptr<CFreeTypeFace> face) : m_face(std::move(face)) {}
    CFreeTypeFace& face() { return *m_face; }

   private:
    std::shared_ptr<CFreeTypeFace> m_face;
  };

  CFreeTypeFont(CharsetMode mode, std::shared_ptr<CFileFactory> factory);
  ~CFreeTypeFont() override;

  // bold and italic are ignored: a font file is drawn as it is.
  bool create(const std::string& face, int charset, std::uint8_t size, bool bold, bool italic) override;
  bool getGlyph(std::uint32_t code, GlyphBitmap& glyph) override;
  const char* kindName() const override { return "FreeType font"; }

  const std::string& getFaceName() const { return m_faceName; }
  int getAscent() const { return m_ascent; }
  // The number of font files open in the process (for tests and the debug server).
  static std::size_t openFileCount();

 private:
  std::shared_ptr<COneFont> acquire(const std::string& fileName, std::string& error);
  void release();

  std::shared_ptr<CFileFactory> m_factory;
  std::string m_faceName;
  std::string m_fileKey;
  std::shared_ptr<COneFont> m_font;
  bool m_vertical = false;
  int m_ascent = 0;
};

}  // namespace velmora
