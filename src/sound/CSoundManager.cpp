// The sound manager: ids, factors, fades and pans over the players.
#include "sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/CTweenRegistry.h"
#include "display/Easing.h"
#include "display/TTween.h"
#include "sound/ISound.h"

namespace velmora {

namespace {

// Process-wide list of live managers, filled by constructors and emptied by destructors, so load
// can sweep every manager.
std::vector<CSoundManager*>& managers() {
  static std::vector<CSoundManager*> list;
  return list;
}

}  // namespace

CSoundManager::CSoundManager(std::shared_ptr<ISoundPlayerFactory> players,
                             std::shared_ptr<CSoundLoaders> loaders, CTweenRegistry& tweens)
    : m_players(std::move(players)), m_loaders(std::move(loaders)), m_tweens(tweens) {
  managers().push_back(this);
}

CSoundManager::~CSoundManager() {
  auto& list = managers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  for (auto& [id, sound] : m_sounds) {
    // Tweens are stopped and the finish handler is cleared before the player stops, so nothing
    // calls back into a manager that is being destroyed.
    for (const auto& [kind, tween] : sound.tweens) m_tweens.stop(tween);
    sound.player->clearFinishHandler();
    sound.player->stop();
  }
}

CSoundManager::CSoundObject* CSoundManager::find(int id) {
  const auto found = m_sounds.find(id);
  return found == m_sounds.end() ? nullptr : &found->second;
}

const CSoundManager::CSoundObject* CSoundManager::find(int id) const {
  const auto found = m_sounds.find(id);
  return found == m_sounds.end() ? nullptr : &found->second;
}

void CSoundManager::remove(int id) {
  CSoundObject* sound = find(id);
  if (!sound) return;
  // Taken out of the table first: stopping may run code that looks the id up.
  CSoundObject taken = std::move(*sound);
  m_sounds.erase(id);
  for (const auto& [kind, tween] : taken.tweens) m_tweens.stop(tween);
  // The handler is cleared before stop, so it cannot fire for a sound that is no longer in the
  // table.
  taken.player->clearFinishHandler();
  taken.player->stop();
}

void CSoundManager::removeStopped() {
  // Ids are gathered first because remove erases from the map, which would break a loop over that
  // map.
  std::vector<int> stopped;
  for (const auto& [id, sound] : m_sounds)
    if (sound.player->getState() == ISoundPlayer::STOPPED) stopped.push_back(id);
  for (int id : stopped) remove(id);
}

int CSoundManager::load(const std::string& file, int buffer) {
  // Loops over a copy of the list, so the sweep stays valid even if the list changes meanwhile.
  for (CSoundManager* manager : std::vector<CSoundManager*>(managers())) manager->removeStopped();
  std::shared_ptr<ISound> source;
  if (!m_loaders || m_loaders->load(source, file)) {
    m_lastError = m_loaders ? m_loaders->lastError() : file + ": no sound loaders";
    return 0;
  }
  std::shared_ptr<ISoundPlayer> player = m_players ? m_players->create() : nullptr;
  if (!player || player->open(source, buffer)) {
    m_lastError = file + ": the sound output refused it";
    return 0;
  }
  // Ids are taken only after loading and opening succeed, so a failed load uses up no id.
  const int id = m_nextId++;
  m_sounds[id].player = std::move(player);
  // Sets the first volume before any play. With no factors yet, this is just the master volume.
  apply(id);
  return id;
}

bool CSoundManager::play(int id, int fadeIn, bool loop) {
  CSoundObject* sound = find(id);
  if (!sound) return true;
  // Drops a fade that is still running in either direction, so the new play decides the fade
  // factor.
  cancelTween(*sound, VOLUME_FADE);
  if (fadeIn > 0) {
    // Starts silent and rises linearly from 0 to 1000 over fadeIn ms. With 200 ms, the factor is
    // about 500 at 100 ms.
    sound->volumes[VOLUME_FADE] = 0;
    apply(id);
    startTween(
        id, VOLUME_FADE, 0, 1000, fadeIn,
        [this, id](int value) {
          // Each step looks the id up again, since the sound may have been removed while the tween
          // ran.
          if (CSoundObject* s = find(id)) s->volumes[VOLUME_FADE] = value;
          apply(id);
        },
        nullptr);
  } else {
    apply(id);
  }
  // The volume is set before playing, so the first samples already come out at the faded level.
  return sound->player->play(loop);
}

void CSoundManager::stop(int id, int fadeOut) {
  CSoundObject* sound = find(id);
  if (!sound) return;
  if (fadeOut <= 0) {
    remove(id);
    return;
  }
  const auto current = sound->volumes.find(VOLUME_FADE);
  // Fades from where the fade factor stands now. Halfway through a fade-in the factor is 500, so a
  // 400 ms fade-out runs from 500 to 0 and then removes the sound.
  const int from = current == sound->volumes.end() ? 1000 : current->second;
  cancelTween(*sound, VOLUME_FADE);
  startTween(
      id, VOLUME_FADE, from, 0, fadeOut,
      [this, id](int value) {
        if (CSoundObject* s = find(id)) s->volumes[VOLUME_FADE] = value;
        apply(id);
      },
      [this, id] { remove(id); });
}

void CSoundManager::setVolume(int id, int kind, int factor, int milliseconds) {
  CSoundObject* sound = find(id);
  if (!sound) return;
  cancelTween(*sound, kind);
  if (milliseconds <= 0) {
    sound->volumes[kind] = factor;
    apply(id);
    return;
  }
  const auto current = sound->volumes.find(kind);
  // An unset factor counts as 1000, the full level, the same as in getFactor.
  const int from = current == sound->volumes.end() ? 1000 : current->second;
  startTween(
      id, kind, from, factor, milliseconds,
      [this, id, kind](int value) {
        if (CSoundObject* s = find(id)) s->volumes[kind] = value;
        apply(id);
      },
      nullptr);
}

void CSoundManager::setPan(int id, int pan, int milliseconds) {
  CSoundObject* sound = find(id);
  if (!sound) return;
  cancelTween(*sound, TWEEN_PAN);
  if (milliseconds <= 0) {
    // An immediate pan goes only to the player; the pan is not part of the volume product.
    sound->player->setPan(pan);
    return;
  }
  startTween(
      id, TWEEN_PAN, sound->player->getPan(), pan, milliseconds,
      [this, id](int value) {
        if (CSoundObject* s = find(id)) s->player->setPan(value);
      },
      nullptr);
}

void CSoundManager::cancelTween(CSoundObject& sound, int kind) {
  const auto running = sound.tweens.find(kind);
  if (running == sound.tweens.end()) return;
  m_tweens.stop(running->second);
  sound.tweens.erase(running);
}

void CSoundManager::startTween(int id, int kind, int from, int to, int milliseconds,
                               std::function<void(int)> step, std::function<void()> done) {
  auto tween = std::make_unique<TTween<int>>(std::move(step), from, to, milliseconds);
  tween->setEasing(EASE_LINEAR);
  // On completion, the tween's entry is dropped before done runs, since done may remove the sound
  // itself.
  tween->setOnComplete([this, id, kind, done = std::move(done)] {
    if (CSoundObject* sound = find(id)) sound->tweens.erase(kind);
    if (done) done();
  });
  const int tweenId = m_tweens.add(std::move(tween));
  // The tween id is recorded only if the sound still exists after add.
  if (CSoundObject* sound = find(id)) sound->tweens[kind] = tweenId;
}

void CSoundManager::setFinishHandler(int id, ISoundPlayer::FinishHandler handler) {
  if (CSoundObject* sound = find(id)) sound->player->setFinishHandler(std::move(handler));
}

void CSoundManager::clearFinishHandler(int id) {
  if (CSoundObject* sound = find(id)) sound->player->clearFinishHandler();
}

bool CSoundManager::isPlaying(int id) const {
  const CSoundObject* sound = find(id);
  return sound && sound->player->getState() != ISoundPlayer::STOPPED;
}

int CSoundManager::getGain(int id) const {
  return getFactor(id, VOLUME_GAIN);
}

int CSoundManager::getFactor(int id, int kind) const {
  const CSoundObject* sound = find(id);
  if (!sound) return -1;
  const auto factor = sound->volumes.find(kind);
  return factor == sound->volumes.end() ? 1000 : factor->second;
}

int CSoundManager::getPan(int id) const {
  const CSoundObject* sound = find(id);
  return sound ? sound->player->getPan() : 0;
}

int CSoundManager::getStartTime(int id) const {
  const CSoundObject* sound = find(id);
  return sound && sound->player->getState() != ISoundPlayer::STOPPED ? sound->player->getStartTime() : 0;
}

int CSoundManager::effectiveVolume(int id) const {
  const CSoundObject* sound = find(id);
  if (!sound) return -1;
  double volume = m_masterVolume;
  // Multiplies the master volume by each factor over 1000 and rounds. For example, master 800,
  // gain 500 and fade 333 give 800*0.5*0.333 = 133.2, which rounds to 133.
  for (const auto& [kind, factor] : sound->volumes) volume *= factor / 1000.0;
  return static_cast<int>(std::lround(volume));
}

void CSoundManager::apply(int id) {
  CSoundObject* sound = find(id);
  if (!sound) return;
  // A sound started while muted stays silent too.
  sound->player->setVolume(m_muted ? 0 : effectiveVolume(id));
}

void CSoundManager::setMasterVolume(int volume) {
  if (volume == m_masterVolume) return;
  m_masterVolume = volume;
  // While muted, the players stay at 0. The new master volume takes effect when unmuting reapplies
  // each sound's volume.
  if (m_muted) return;
  for (const auto& [id, sound] : m_sounds) apply(id);
}

void CSoundManager::setMuted(bool muted) {
  if (muted == m_muted) return;
  m_muted = muted;
  for (const auto& [id, sound] : m_sounds) {
    if (muted) {
      // Muting sets 0 directly and keeps the factors, so unmuting restores each sound's full
      // product.
      sound.player->setVolume(0);
    } else {
      apply(id);
    }
  }
}

void CSoundManager::update() {
  m_updateIds.clear();
  for (const auto& [id, sound] : m_sounds) m_updateIds.push_back(id);
  // A finish handler may add or remove sounds: each id is looked up again.
  for (std::size_t i = 0; i < m_updateIds.size(); ++i) {
    const int id = m_updateIds[i];
    if (CSoundObject* sound = find(id)) {
      // This copy of the player keeps it alive through update, even if its finish handler removes
      // the sound.
      const std::shared_ptr<ISoundPlayer> player = sound->player;
      player->update();
    }
  }
}

}  // namespace velmora
