// Joins the sound unit to the engine: the sound output for the run, the engine as the
// sound tags' host, the tags in the engine's tag table and the sound as the engine's
// frame participant.
#pragma once

#include <memory>

namespace velmora {

class CVelmora;
class CSoundTags;
class ISoundOutput;

// The sound unit on the given output (null: the output for the run: silent on the frame
// clock when headless, OpenAL Soft otherwise, silent when no device opens, which is
// logged once).
std::shared_ptr<CSoundTags> installSound(CVelmora& engine, bool headless,
                                         std::shared_ptr<ISoundOutput> output = nullptr);

}  // namespace velmora
