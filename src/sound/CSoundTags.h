// CSoundTags: the sound tags of the scenario language and the engine-side sound state
// they drive: the music and effect managers, the current music and the music fading out
// after a cross-fade, the effect channels by name, the commands remembered for loading
// and the voices of the current text page. It is the engine's IEngineSound: the frame
// step (players refilled, volume variables applied), the sound waits, the avoid pause,
// the reset and "get_sound_info".
// Invariants: a channel names the sound last started on it until that sound stops;
// nothing plays during the debugger's skip; restoring never changes what is remembered.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "script/CScriptBlock.h"
#include "script/IEngineSound.h"
#include "sound/CSoundManager.h"
#include "sound/CSoundMemory.h"
#include "sound/ISoundHost.h"

namespace velmora {

class CTweenRegistry;

class CSoundTags : public IEngineSound {
 public:
  using TagHandler = std::function<void(CScriptBlock& block, bool restoring)>;
  using Register = std::function<void(const std::string& name, TagHandler handler)>;

  CSoundTags(std::unique_ptr<ISoundHost> host, std::shared_ptr<ISoundPlayerFactory> players,
             std::shared_ptr<CSoundLoaders> loaders, CTweenRegistry& tweens);
  ~CSoundTags() override;

  // Registers every sound tag and the sound-finish event tags (an engine whose event
  // family owns those hands them over through setFinishHandler instead).
  void install(const Register& registerTag);

  // IEngineSound
  void update() override;
  bool channelSound(const std::string& channel, int& id, int& startTime) override;
  bool effectPlaying(int id) override { return m_effects->isPlaying(id); }
  void setPaused(bool paused) override;
  void reset() override;
  bool answerSoundInfo(const CScriptBlock& block) override;
  void setFinishHandler(CScriptBlock& block) override { setOnSoundFinish(block, false); }
  void removeFinishHandler(CScriptBlock& block) override { delOnSoundFinish(block, false); }

  CSoundManager& music() { return *m_music; }
  CSoundManager& effects() { return *m_effects; }
  int musicId() const { return m_musicId; }
  int crossfadeId() const { return m_crossfadeId; }
  // The sound id of an effect channel; 0 when it has none.
  int channelId(const std::string& channel) const;
  CSoundMemory& memory() { return m_memory; }
  CVoiceRecords& voices() { return m_voices; }

 private:
  struct Channel {
    int id = 0;
    std::string gainVariable;  // "s.segain." + the channel name
  };
  using Member = void (CSoundTags::*)(CScriptBlock& block, bool restoring);

  void makeManagers();
  void synchroniseVolumes();
  bool reportLoadFailure(const CScriptBlock& block, const CSoundManager& manager);
  // Loads, sets "gain" and "pan", and plays; 0 when the file cannot be loaded.
  int startSound(CSoundManager& manager, const CScriptBlock& block, bool loop);
  CScriptBlock handlerBlock(const CScriptBlock& block) const;

  void playMusic(CScriptBlock& block, bool restoring);
  void stopMusic(CScriptBlock& block, bool restoring);
  void crossfadeMusic(CScriptBlock& block, bool restoring);
  void fadeMusic(CScriptBlock& block, bool restoring);
  void panMusic(CScriptBlock& block, bool restoring);
  void rememberMusic(const CScriptBlock& block, bool loop, bool restoring);
  void startMusic(CScriptBlock& block, int fadeIn, bool restoring);
  void playEffect(CScriptBlock& block, bool restoring);
  void stopEffect(CScriptBlock& block, bool restoring);
  void fadeEffect(CScriptBlock& block, bool restoring);
  void panEffect(CScriptBlock& block, bool restoring);
  void voice(CScriptBlock& block, bool restoring);
  void endVoice(CScriptBlock& block, bool restoring);
  void setOnSoundFinish(CScriptBlock& block, bool restoring);
  void delOnSoundFinish(CScriptBlock& block, bool restoring);
  // The manager and id "setonsoundfinish" means: a channel's sound, or the music.
  bool finishTarget(const CScriptBlock& block, CSoundManager*& manager, int& id);

  std::unique_ptr<ISoundHost> m_host;
  std::shared_ptr<ISoundPlayerFactory> m_players;
  std::shared_ptr<CSoundLoaders> m_loaders;
  CTweenRegistry& m_tweens;
  std::unique_ptr<CSoundManager> m_music;
  std::unique_ptr<CSoundManager> m_effects;
  int m_musicId = 0;
  int m_crossfadeId = 0;
  std::map<std::string, Channel> m_channels;
  std::set<std::string> m_knownChannels;
  CSoundMemory m_memory;
  CVoiceRecords m_voices;
};

}  // namespace velmora
