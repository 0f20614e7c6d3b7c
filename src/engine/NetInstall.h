// The net family: the HTTP tags ("httpget", "httppost") over the engine, their request
// stepped once a frame as a frame participant, the "http" wait source of status 8, and
// the save-data exchange ("unison").
#pragma once

#include <memory>

namespace velmora {

class CVelmora;

// Installs the HTTP unit; returns what the engine keeps alive for it.
std::shared_ptr<void> installNet(CVelmora& engine);

}  // namespace velmora
