// The backlog family: joins the backlog and the links of message text to the engine:
// their tags, the backlog status, the var tag's backlog answers and the backlog's save
// chunk. It needs the text family installed before it.
#pragma once

#include <memory>

namespace velmora {

class CVelmora;

// Installs nothing without the text unit. Returns what the engine keeps alive.
std::shared_ptr<void> installBacklog(CVelmora& engine);

}  // namespace velmora
