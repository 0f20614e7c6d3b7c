// CSoundManager: the playing sounds of one kind (music or effects) by id, each a decoded
// source on its own player with volume factors, a pan and tweens for fades and pans.
// Invariants: ids start at 1 and are never reused, so 0 never names a sound; the volume
// handed to a player is always the master volume times every factor of the sound
// (nothing while muted); a removed sound's tweens are cancelled with it. Every manager
// is in a process-wide list, so that loading anywhere clears out finished sounds
// everywhere.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sound/ISoundLoader.h"
#include "sound/ISoundPlayer.h"

namespace velmora {

class CTweenRegistry;

class CSoundManager {
 public:
  // Volume kinds (factors 0-1000) and the pan's tween kind.
  enum { VOLUME_FADE = -1, VOLUME_GAIN = 0, VOLUME_CHANNEL = 1, TWEEN_PAN = -2 };

  CSoundManager(std::shared_ptr<ISoundPlayerFactory> players, std::shared_ptr<CSoundLoaders> loaders,
                CTweenRegistry& tweens);
  virtual ~CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // A new sound id, or 0 when the file cannot be loaded or played (lastError says why).
  int load(const std::string& file, int buffer);
  bool play(int id, int fadeIn, bool loop);
  // 0 ms removes the sound now; otherwise it fades out and is removed at the end.
  void stop(int id, int fadeOut);
  void setVolume(int id, int kind, int factor, int milliseconds);
  void setPan(int id, int pan, int milliseconds);
  void setFinishHandler(int id, ISoundPlayer::FinishHandler handler);
  void clearFinishHandler(int id);
  bool isPlaying(int id) const;
  bool exists(int id) const { return m_sounds.count(id) != 0; }
  // The kind-0 factor (1000 when unset); -1 for an unknown id.
  int getGain(int id) const;
  int getPan(int id) const;
  // A factor of a sound (1000 when unset); -1 for an unknown id.
  int getFactor(int id, int kind) const;
  // The clock when the sound started playing; 0 when it does not play.
  int getStartTime(int id) const;
  // The volume handed to the player, 0-1000; -1 for an unknown id.
  int effectiveVolume(int id) const;
  int masterVolume() const { return m_masterVolume; }
  void setMasterVolume(int volume);
  void setMuted(bool muted);
  bool muted() const { return m_muted; }
  // Refills every player (their end-of-play handlers may run here).
  void update();
  std::size_t size() const { return m_sounds.size(); }
  const std::string& lastError() const { return m_lastError; }

 private:
  class CSoundObject {
   public:
    std::shared_ptr<ISoundPlayer> player;
    std::map<int, int> volumes;
    std::map<int, int> tweens;
  };

  CSoundObject* find(int id);
  const CSoundObject* find(int id) const;
  void remove(int id);
  void removeStopped();
  void apply(int id);
  void cancelTween(CSoundObject& sound, int kind);
  // A linear integer tween of a factor or the pan, registered under kind.
  void startTween(int id, int kind, int from, int to, int milliseconds, std::function<void(int)> step,
                  std::function<void()> done);

  std::shared_ptr<ISoundPlayerFactory> m_players;
  std::shared_ptr<CSoundLoaders> m_loaders;
  CTweenRegistry& m_tweens;
  std::unordered_map<int, CSoundObject> m_sounds;
  int m_nextId = 1;
  int m_masterVolume = 1000;
  bool m_muted = false;
  std::string m_lastError;
  std::vector<int> m_updateIds;  // kept, so that a frame allocates nothing
};

}  // namespace velmora
