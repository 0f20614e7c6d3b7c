// Fuzz target: pre-rendered fonts (".rft"): magic, slot table, "rft3" header and
// charset decision, entry windows and the decoding of the glyph images.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "MemoryFile.h"
#include "file/Charset.h"
#include "text/CRenderedFont.h"
#include "text/CRenderedFontFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora;
  CRenderedFontFile::forgetCharsetDecisions();
  auto factory = std::make_shared<FuzzMemoryFactory>(data, size);
  for (CharsetMode mode : {CharsetShiftJis, CharsetUtf8}) {
    CRenderedFont font(mode, factory);
    if (font.create("fuzz", CFont::kRendererCharset, 24, false, false)) continue;
    for (std::uint32_t code : {0x20u, 0x41u, 0xA1u, 0x8140u, 0x82A0u, 0x3000u, 0x3042u, 0xD800u, 0xFFFFu}) {
      GlyphBitmap glyph;
      if (font.getGlyph(code, glyph) || glyph.bytesPerPixel == 0) continue;
      // Every pixel of the image must be readable.
      unsigned sum = 0;
      for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x) sum += glyph.coverage(x, y);
      if (sum == 0xFFFFFFFFu) return 1;
    }
  }
  return 0;
}
