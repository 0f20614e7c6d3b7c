// The text family: joins the message layers to the engine: the text tags in the tag
// table, the click-wait glyph as a frame participant, the "text" wait source of "wait
// scenario=1/2", the var tag's message-layer answers, the message layers' save chunk,
// and the fonts' log routed into the engine's log.
#pragma once

#include <memory>

namespace velmora {

class CVelmora;

// Installs nothing without a stage. Returns what the engine keeps alive for the family.
std::shared_ptr<void> installText(CVelmora& engine);

}  // namespace velmora
