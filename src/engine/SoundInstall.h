// The sound family: joins the sound unit to the engine: the sound output for the run,
// the engine as the sound tags' host, the tags in the engine's tag table, the streams'
// refill as a frame participant (before the engine's bookkeeping), the "sound" wait
// source of "wait se", and the sound unit as the engine's IEngineSound.
#pragma once

#include <memory>

namespace velmora {

class CVelmora;
class ISoundOutput;

// Installs the sound unit on the given output (null: the output for the run: silent on
// the frame clock when headless, OpenAL Soft otherwise, silent when no device opens,
// which is logged once). Returns what the engine keeps alive for it.
std::shared_ptr<void> installSound(CVelmora& engine, std::shared_ptr<ISoundOutput> output = nullptr);

}  // namespace velmora
