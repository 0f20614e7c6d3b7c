// IEngineSound: what the sound unit offers the engine's seams: its frame step and the
// avoid mode's pause (a frame participant), the answers of a sound wait (a wait source),
// "get_sound_info" (a var function) and the sound-end handlers (a handler owner). The
// engine keeps no pointer to it and works without one (no sound at all).
#pragma once

#include <string>

namespace velmora {

class CScriptBlock;

class IEngineSound {
 public:
  virtual ~IEngineSound() = default;
  // Once a frame: players refilled, volume variables applied.
  virtual void update() = 0;
  // The sound of an effect channel: false when the channel has none; otherwise its id
  // and the clock when it started playing (0 when it does not play).
  virtual bool channelSound(const std::string& channel, int& id, int& startTime) = 0;
  // Whether the sound id of an effect channel still plays (the sound wait).
  virtual bool effectPlaying(int id) = 0;
  // The avoid mode silences everything while it is on.
  virtual void setPaused(bool paused) = 0;
  // A reset of the engine: every sound stops and the sound state starts afresh.
  virtual void reset() = 0;
  // The var tag's "get_sound_info"; true when unanswered.
  virtual bool answerSoundInfo(const CScriptBlock& block) = 0;
  // "setonsoundfinish"/"delonsoundfinish" (tags of the event family): the handler
  // belongs to the sound playing on the channel ("id"; the music without one).
  virtual void setFinishHandler(CScriptBlock& block) = 0;
  virtual void removeFinishHandler(CScriptBlock& block) = 0;
};

}  // namespace velmora
