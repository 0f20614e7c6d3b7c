// A full 1280 x 720 message page of 400 Japanese characters with ruby, in the committed
// font, laid out and drawn through the software renderer with every glyph already in
// the cache (goal 1 ms per page).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "display/CTweenRegistry.h"
#include "file/CVelmoraPackFile.h"
#include "file/Charset.h"
#include "render/CGdiRenderer.h"
#include "text/CFontGlyphSource.h"
#include "text/CTextLayer.h"
#include "text/TextSprites.h"

namespace {

using velmora::CTextLayer;

const std::string kFace = std::string(VELMORA_SOURCE_DIR) + "/games/demo/fonts/velmora-gothic.ttf";

// 40 sentences of 8 characters and a two-character ruby unit, with brackets and
// punctuation so that the line-breaking rules are exercised.
void printPage(CTextLayer& layer) {
  for (int sentence = 0; sentence < 40; ++sentence) {
    layer.print(u8"「あいう、えお」");
    layer.addUnit(u8"漢字", u8"かんじ");
  }
}

void BM_LayoutAndDrawPageWithRuby(benchmark::State& state) {
  auto renderer = velmora::CGdiRenderer::create();
  if (renderer->initialize(std::make_shared<velmora::CHeadlessWindow>(1280, 720))) {
    state.SkipWithError("no renderer");
    return;
  }
  velmora::CTweenRegistry registry;
  auto glyphs = std::make_shared<velmora::CFontGlyphSource>(velmora::CFontRenderer::create(
      velmora::CharsetUtf8, std::make_shared<velmora::CVelmoraPackFileFactory>(), renderer));
  CTextLayer layer(glyphs, velmora::makeImageSpriteFactory(renderer), registry);
  layer.setCharsetMode(velmora::CharsetUtf8);
  velmora::CFontProperty& p = layer.property();
  p.face = p.rubyface = kFace;
  p.size = 24;
  p.rubysize = 10;
  p.width = 1280;
  p.height = 720;
  layer.setIndent({{u8"「", u8"」"}}, 0, false);
  printPage(layer);  // fills the glyph cache
  if (layer.characterCount() < 400 ||
      layer.lines().front()->blocks().front()->base.front()->sprite() == nullptr) {
    state.SkipWithError("the font did not open");
    return;
  }
  for (auto _ : state) {
    layer.clearPage();
    printPage(layer);
    layer.updateTree(velmora::CMatrix2D(), 1);
    layer.drawTree(velmora::CMatrix2D(), 1);
    layer.clearConsumedDirty();
  }
  state.SetItemsProcessed(state.iterations() * layer.characterCount());
}
BENCHMARK(BM_LayoutAndDrawPageWithRuby)->Unit(benchmark::kMicrosecond);

}  // namespace
