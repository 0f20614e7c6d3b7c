// CSystemFont: a font from a face installed on the machine, found by family name in
// the installed-face set (fontconfig) and rasterised by FreeType. A name that is not in
// the set fails even where fontconfig would substitute another face. "@" + a Japanese
// family is the same face for vertical writing. Bold and italic use the family's own
// faces where installed and are synthesised otherwise.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "text/CFont.h"
#include "text/FreeTypeFace.h"

namespace velmora {

class CSystemFont : public CFont {
 public:
  explicit CSystemFont(CharsetMode mode);
  ~CSystemFont() override;

  bool create(const std::string& face, int charset, std::uint8_t size, bool bold, bool italic) override;
  bool getGlyph(std::uint32_t code, GlyphBitmap& glyph) override;
  const char* kindName() const override { return "system font"; }

  int getAscent() const { return m_ascent; }
  int getHalfBlankAdvance() const { return m_halfBlankAdvance; }

  // The installed family names in the engine charset of mode, with an "@" twin after
  // every Japanese family; filled once per process and mode.
  static const std::set<std::string>& installedFaces(CharsetMode mode);
  // Forgets the installed-face set and the open faces (after the catalogue was reloaded).
  static void forgetInstalledFaces();

 private:
  std::shared_ptr<CFreeTypeFace> m_face;
  CFreeTypeFace::RenderOptions m_options;
  int m_ascent = 0;
  int m_halfBlankAdvance = 0;
};

}  // namespace velmora
