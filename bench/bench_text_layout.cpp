// Laying out a full 1280 x 720 page of 400 Japanese characters with ruby (layout only,
// over fixed-metric glyphs; goal 1 ms), and one frame of 400 per-character text tweens
// (goal 0.2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/text/FakeGlyphSource.h"
#include "display/CTweenRegistry.h"
#include "text/CTextLayer.h"

namespace {

using velmora::CDisplayObject;
using velmora::CTextLayer;
using velmora::TGlyphCell;

std::shared_ptr<CTextLayer> makePageLayer(velmora::CTweenRegistry& registry) {
  auto layer = std::make_shared<CTextLayer>(
      std::make_shared<velmora::testing::FakeGlyphSource>(),
      [](const TGlyphCell&, int) { return std::make_shared<CDisplayObject>(); }, registry);
  layer->property().width = 1280;
  layer->property().height = 720;
  layer->setIndent({{"「", "」"}}, 0, false);
  return layer;
}

// 400 characters: 40 sentences of 8 plain characters and a two-character ruby unit,
// with brackets and punctuation so that the line-breaking rules are exercised.
void printPage(CTextLayer& layer) {
  for (int sentence = 0; sentence < 40; ++sentence) {
    layer.print("「あいう、えお」");
    layer.addUnit("漢字", "かんじ");
  }
}

void BM_LayoutPageWithRuby(benchmark::State& state) {
  velmora::CTweenRegistry registry;
  auto layer = makePageLayer(registry);
  for (auto _ : state) {
    layer->clearPage();
    printPage(*layer);
    layer->arrange();
    benchmark::DoNotOptimize(layer->getTextHeight());
  }
  state.SetItemsProcessed(state.iterations() * layer->characterCount());
}
BENCHMARK(BM_LayoutPageWithRuby)->Unit(benchmark::kMicrosecond);

void BM_AdvanceCharacterTweens(benchmark::State& state) {
  velmora::CTweenRegistry registry;
  CTextLayer::CTweenInfo fade;
  fade.param = CTextLayer::CTweenInfo::ALPHA;
  fade.diff = -1;
  fade.time = 1 << 29;  // runs through the whole measurement
  fade.delay = 1;
  // Only the 400 base characters: ruby characters would add tweens of their own.
  auto page = makePageLayer(registry);
  for (int i = 0; i < 50; ++i) page->print("「あいう、えお」");
  page->applyTweens({fade}, false);
  std::uint32_t now = 0;
  for (auto _ : state) registry.update(now += 16);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(registry.size()));
}
BENCHMARK(BM_AdvanceCharacterTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
