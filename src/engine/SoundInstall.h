// The sound family: joins the sound unit to the engine: the sound output for the run,
// the engine as the sound tags' host, the tags in the engine's tag table, the streams'
// refill as a frame participant at the sound slot (which the avoid mode pauses), the
// "sound" wait source of "wait se" and automode's voices, the var tag's
// "get_sound_info", and the owner of the sound-end handlers of the event family.
#pragma once

#include <memory>

namespace velmora {

class CVelmora;
class ISoundOutput;

// The name the sound unit keeps its sound-end handlers under (CVelmora::handlerOwner).
constexpr const char* kSoundHandlerOwner = "sound";

// Installs the sound unit on the given output (null: the output for the run: silent on
// the frame clock when headless, OpenAL Soft otherwise, silent when no device opens,
// which is logged once). Returns what the engine keeps alive for it.
std::shared_ptr<void> installSound(CVelmora& engine, std::shared_ptr<ISoundOutput> output = nullptr);

}  // namespace velmora
