// Message text of any bytes laid out under any settings: printing, ruby units, line
// breaks, page clears on overflow, click-wait glyphs and text tweens. Every position
// must be a number and every print must end; anything else aborts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tests/text/FakeGlyphSource.h"
#include "display/CTweenRegistry.h"
#include "text/CTextLayer.h"

namespace {

using velmora::CTextLayer;

void check(float value) {
  if (std::isnan(value)) std::abort();
}

void checkPositions(const CTextLayer& layer) {
  for (const auto& line : layer.lines()) {
    check(line->getY());
    for (const auto& block : line->blocks()) {
      check(block->getX());
      for (const auto& character : block->base) check(character->getX());
      for (const auto& character : block->ruby) check(character->getX());
    }
  }
}

// Input: six setting bytes (charset mode, width, height, size and rubysize, flags,
// alignment), then pieces separated by 0x01. A piece starting with 'R' is a ruby unit
// whose base and ruby are separated by 0x02; "W" sets word parts from the rest; "G"
// attaches a glyph; "C" clears the page with a removal tween; others are printed.
void run(const std::string& input) {
  if (input.size() < 6) return;
  velmora::CTweenRegistry registry;
  CTextLayer layer(
      std::make_shared<velmora::testing::FakeGlyphSource>(input[0] % 3),
      [](const velmora::TGlyphCell&, int) { return std::make_shared<velmora::CDisplayObject>(); }, registry);
  auto& p = layer.property();
  p.width = static_cast<float>(static_cast<std::int8_t>(input[1])) * 4;
  p.height = static_cast<float>(static_cast<unsigned char>(input[2])) * 3;
  p.size = static_cast<std::uint8_t>(input[3] & 0xF0);
  p.rubysize = static_cast<std::uint8_t>((input[3] & 0x0F) * 2);
  p.hung = input[4] & 1;
  p.vertical = input[4] & 2;
  p.style = static_cast<std::uint32_t>(input[4]) & 0x7F;
  p.align = input[5] & 3;
  layer.setIndent({{"(", ")"}, {"\xE3\x80\x8C", "\xE3\x80\x8D"}}, input[5] >> 4, input[5] & 4);
  CTextLayer::CTweenInfo fade;
  fade.param = CTextLayer::CTweenInfo::ALPHA;
  fade.diff = -1;
  fade.time = 50;
  fade.delay = 3;
  fade.randomdelay = input[4] & 8;
  std::uint32_t now = 0;
  std::size_t start = 6;
  while (start <= input.size()) {
    std::size_t end = input.find('\x01', start);
    if (end == std::string::npos) end = input.size();
    const std::string piece = input.substr(start, end - start);
    start = end + 1;
    if (!piece.empty() && piece[0] == 'R') {
      const std::size_t split = piece.find('\x02');
      layer.addUnit(piece.substr(1, split == std::string::npos ? std::string::npos : split - 1),
                    split == std::string::npos ? "" : piece.substr(split + 1));
    } else if (piece == "G") {
      layer.attachGlyph(std::make_shared<velmora::CDisplayObject>());
    } else if (piece == "C") {
      layer.clearPage({fade});
    } else if (!piece.empty() && piece[0] == 'W') {
      layer.setWordParts(velmora::textCharacterSet(input[0] % 3, piece.substr(1)));
    } else {
      std::string text = piece;
      for (int pages = 0; pages < 64; ++pages) {
        std::size_t rest = 0;
        if (layer.print(text, &rest) != CTextLayer::TEXT_OVERFLOW) break;
        text = text.substr(rest);
        layer.clearPage();
      }
    }
    layer.applyTweens({fade}, true);
    registry.update(now += 16);
    layer.updateTree(velmora::CMatrix2D(), 1);
    checkPositions(layer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  run(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
