// The renderers the stage may draw with, tried in order until one starts on the window.
// The first entries are the fastest (a GPU renderer goes before the software one); the
// software renderer is last and is the only one tried when software drawing is forced.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "render/IGraphicsRenderer.h"

namespace velmora {

struct TRendererEntry {
  const char* name;
  bool software;
  std::function<std::shared_ptr<IGraphicsRenderer>()> create;
};

struct TChosenRenderer {
  std::shared_ptr<IGraphicsRenderer> renderer;
  bool software = false;
  // False when no renderer started: renderer is then the last one tried (it draws into
  // nothing) or empty when none could be created.
  bool valid = false;
};

// The renderers of this build, in the order they are tried.
const std::vector<TRendererEntry>& rendererTable();

// Creates and initialises the entries of table in order for window and keeps the first
// that starts; forceSoftware skips every entry that is not a software renderer.
TChosenRenderer chooseRenderer(const std::shared_ptr<IRenderWindow>& window, bool forceSoftware,
                               const std::vector<TRendererEntry>& table = rendererTable());

}  // namespace velmora
