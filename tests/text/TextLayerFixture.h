// A text layer over the fixed-metric fake glyph source, with its own tween registry
// and a log; dumps give each line's characters with their positions.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeGlyphSource.h"
#include "display/CTweenRegistry.h"
#include "text/CTextLayer.h"

namespace velmora::testing {

inline std::string numberText(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

struct TextLayerFixture {
  TextLayerFixture() : glyphs(std::make_shared<FakeGlyphSource>()) {
    layer = std::make_shared<CTextLayer>(
        glyphs, [](const TGlyphCell&, int) { return std::make_shared<CDisplayObject>(); }, tweens);
    layer->setLogger([this](int level, const std::string& message) {
      logs.push_back(std::to_string(level) + ":" + message);
    });
    layer->seedRandom(7);
  }
  ~TextLayerFixture() { layer.reset(); }

  // Each line as "y: c@x c@x ..." with the base characters at their x and the line's y
  // inside the text area (text-area coordinates, before any vertical turn).
  std::vector<std::string> dump() {
    layer->arrange();
    std::vector<std::string> lines;
    for (const auto& line : layer->lines()) {
      std::string text = numberText(line->getY() - layer->property().top) + ":";
      for (const auto& block : line->blocks())
        for (const auto& character : block->base)
          text += " " + codeText(character->code()) + "@" +
                  numberText(line->getX() - layer->property().left + block->getX() + character->getX());
      lines.push_back(text);
    }
    return lines;
  }

  CTweenRegistry tweens;
  std::shared_ptr<FakeGlyphSource> glyphs;
  std::shared_ptr<CTextLayer> layer;
  std::vector<std::string> logs;
};

}  // namespace velmora::testing
