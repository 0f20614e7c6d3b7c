// The video family: joins the video unit to the engine: the "video" tag, the step of
// every video as a frame participant (before the engine's bookkeeping, so a video's end
// event counts in the frame it ends in), the "video" wait source of "wait video=ID",
// and the full-window movie player.
#pragma once

#include <memory>

namespace velmora {

class CVelmora;

// Installs the video unit when the engine has a stage. Returns what the engine keeps
// alive for it (nullptr without a stage).
std::shared_ptr<void> installVideo(CVelmora& engine);

}  // namespace velmora
