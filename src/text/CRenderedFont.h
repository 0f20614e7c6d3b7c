// CRenderedFont: a font of pre-rendered glyph images, the file face + "_" + size +
// ".rft". Codes without an entry have no glyph, except the blanks, which are
// synthesised (a half-width blank half the size wide, a full-width blank size wide).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "text/CFont.h"

namespace velmora {

class CFileFactory;
class CSurface;
class IImageLoader;

class CRenderedFont : public CFont {
 public:
  // loader decodes the glyph entries; by default the engine's image loaders.
  CRenderedFont(CharsetMode mode, std::shared_ptr<CFileFactory> factory,
                std::shared_ptr<IImageLoader> loader = nullptr);
  ~CRenderedFont() override;

  bool create(const std::string& face, int charset, std::uint8_t size, bool bold, bool italic) override;
  bool getGlyph(std::uint32_t code, GlyphBitmap& glyph) override;
  const char* kindName() const override { return "rendered font"; }

  const std::string& getFileName() const { return m_fileName; }
  bool isColor() const { return m_color; }
  // The file a face and size name.
  static std::string fileNameFor(const std::string& face, int size);

 private:
  bool readHeader(const std::string& fileName);
  bool blankGlyph(std::uint32_t code, GlyphBitmap& glyph) const;
  void takeImage(GlyphBitmap& glyph);

  std::shared_ptr<CFileFactory> m_factory;
  std::shared_ptr<IImageLoader> m_loader;
  std::string m_fileName;
  bool m_color = false;
  std::unique_ptr<CSurface> m_surface;
  std::vector<std::uint8_t> m_pixels;
};

}  // namespace velmora
