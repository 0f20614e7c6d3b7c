// The sound tags. Parameters are decimal integers; milliseconds default to 0. A file
// that cannot be loaded is reported with the block and the script goes on.
#include "sound/CSoundTags.h"

#include "display/CTweenRegistry.h"
#include "script/IScriptVariables.h"
#include "script/TagParameters.h"

namespace velmora {

namespace {

// Logged first for any file that fails to load, followed by the manager's own error text.
const char kCannotLoad[] = "指定されたファイルは見つからないか、非対応形式です。";

// Music loops unless "loop" is "0"; effects loop only when "loop" is given and not "0".
bool musicLoops(const CScriptBlock& block) {
  return block.get("loop") != "0";
}
bool effectLoops(const CScriptBlock& block) {
  return tagparam::givenAndOn(block, "loop");
}

}  // namespace

// Both managers exist from here on, and every tag and update relies on that.
CSoundTags::CSoundTags(std::unique_ptr<ISoundHost> host, std::shared_ptr<ISoundPlayerFactory> players,
                       std::shared_ptr<CSoundLoaders> loaders, CTweenRegistry& tweens)
    : m_host(std::move(host)),
      m_players(std::move(players)),
      m_loaders(std::move(loaders)),
      m_tweens(tweens) {
  makeManagers();
}

CSoundTags::~CSoundTags() = default;

void CSoundTags::makeManagers() {
  // The old managers go first, stopping their players and tweens.
  m_music.reset();
  m_effects.reset();
  m_music = std::make_unique<CSoundManager>(m_players, m_loaders, m_tweens);
  m_effects = std::make_unique<CSoundManager>(m_players, m_loaders, m_tweens);
}

// Each handler captures this, so the registrations must not outlive the object; several names
// share one member, so splay and sfadein run the same code.
void CSoundTags::install(const Register& registerTag) {
  struct Entry {
    const char* name;
    Member member;
  };
  static const Entry kTags[] = {
      {"splay", &CSoundTags::playMusic},
      {"sfadein", &CSoundTags::playMusic},
      {"sfadeout", &CSoundTags::stopMusic},
      {"sstop", &CSoundTags::stopMusic},
      {"sxfade", &CSoundTags::crossfadeMusic},
      {"sfade", &CSoundTags::fadeMusic},
      {"span", &CSoundTags::panMusic},
      {"seplay", &CSoundTags::playEffect},
      {"sefadein", &CSoundTags::playEffect},
      {"sefadeout", &CSoundTags::stopEffect},
      {"sestop", &CSoundTags::stopEffect},
      {"sefade", &CSoundTags::fadeEffect},
      {"sepan", &CSoundTags::panEffect},
      {"voice", &CSoundTags::voice},
      {"/voice", &CSoundTags::endVoice},
      {"setonsoundfinish", &CSoundTags::setOnSoundFinish},
      {"delonsoundfinish", &CSoundTags::delOnSoundFinish},
  };
  for (const Entry& entry : kTags) {
    const Member member = entry.member;
    registerTag(entry.name,
                [this, member](CScriptBlock& block, bool restoring) { (this->*member)(block, restoring); });
  }
}

// ---- the frame ----

void CSoundTags::update() {
  m_music->update();
  m_effects->update();
  synchroniseVolumes();
}

// The master volumes are reread every frame. A channel whose sound no longer plays is erased here,
// which keeps m_channels naming only live sounds; m_knownChannels is not pruned, so get_sound_info
// still lists such a channel. A gain variable is applied only when it differs from the channel's
// current factor, with no fade.
void CSoundTags::synchroniseVolumes() {
  IScriptVariables& variables = m_host->variables();
  m_music->setMasterVolume(variables.getInt("s.bgmvol"));
  m_effects->setMasterVolume(variables.getInt("s.sevol"));
  for (auto channel = m_channels.begin(); channel != m_channels.end();) {
    const int id = channel->second.id;
    if (!m_effects->isPlaying(id)) {
      channel = m_channels.erase(channel);
      continue;
    }
    const std::string& name = channel->second.gainVariable;
    if (variables.exists(name)) {
      const int gain = variables.getInt(name);
      if (gain != m_effects->getFactor(id, CSoundManager::VOLUME_CHANNEL))
        m_effects->setVolume(id, CSoundManager::VOLUME_CHANNEL, gain, 0);
    }
    ++channel;
  }
}

// ---- engine questions ----

int CSoundTags::channelId(const std::string& channel) const {
  const auto found = m_channels.find(channel);
  return found == m_channels.end() ? 0 : found->second.id;
}

// On false, id is 0 and startTime is left untouched.
bool CSoundTags::channelSound(const std::string& channel, int& id, int& startTime) {
  id = channelId(channel);
  if (id == 0) return false;
  startTime = m_effects->getStartTime(id);
  return true;
}

void CSoundTags::setPaused(bool paused) {
  m_music->setMuted(paused);
  m_effects->setMuted(paused);
}

// The fresh managers drop every sound, so the ids held here would point at nothing and are zeroed;
// the memory and the page voices are cleared too.
void CSoundTags::reset() {
  makeManagers();
  m_musicId = m_crossfadeId = 0;
  m_channels.clear();
  m_knownChannels.clear();
  m_memory.clear();
  m_voices.clear();
}

// Always returns false. With "id", only that channel is written under name, and a channel never
// started gets just .playing = 0. Otherwise the music goes under name, then .size and one indexed
// entry per known channel in sorted order: channels "a" and "b" with name "s" give s.size 2,
// s.0.id "a" and s.1.id "b".
bool CSoundTags::answerSoundInfo(const CScriptBlock& block) {
  IScriptVariables& variables = m_host->variables();
  const std::string& name = block.get("name");
  // A channel whose sound is gone answers as a silent one at its defaults.
  const auto write = [&](const std::string& prefix, CSoundManager& manager, int id) {
    const bool exists = manager.exists(id);
    variables.setInt(prefix + ".playing", manager.isPlaying(id) ? 1 : 0);
    variables.setInt(prefix + ".gain", exists ? manager.getGain(id) : 1000);
    variables.setInt(prefix + ".pan", exists ? manager.getPan(id) : 0);
  };
  if (block.has("id")) {
    const std::string& channel = block.get("id");
    if (m_knownChannels.count(channel) == 0) {
      variables.setInt(name + ".playing", 0);
    } else {
      write(name, *m_effects, channelId(channel));
    }
    return false;
  }
  write(name, *m_music, m_musicId);
  variables.setInt(name + ".size", static_cast<int>(m_knownChannels.size()));
  int index = 0;
  for (const std::string& channel : m_knownChannels) {
    const std::string prefix = name + "." + std::to_string(index++);
    variables.setString(prefix + ".id", channel);
    write(prefix, *m_effects, channelId(channel));
  }
  return false;
}

// ---- shared steps ----

bool CSoundTags::reportLoadFailure(const CScriptBlock& block, const CSoundManager& manager) {
  // Each failure gives two log entries: the fixed message, then the manager's lastError.
  m_host->logBlock(1, block, kCannotLoad);
  m_host->logBlock(2, block, manager.lastError());
  return true;
}

// Gain and pan are set with no fade before the caller plays, so the sound starts at those levels;
// "buffer" goes to the manager's load as an integer.
int CSoundTags::startSound(CSoundManager& manager, const CScriptBlock& block, bool loop) {
  const int id = manager.load(block.get("file"), tagparam::integer(block, "buffer"));
  if (id == 0) {
    reportLoadFailure(block, manager);
    return 0;
  }
  if (block.has("gain"))
    manager.setVolume(id, CSoundManager::VOLUME_GAIN, tagparam::integer(block, "gain"), 0);
  if (block.has("pan")) manager.setPan(id, tagparam::integer(block, "pan"), 0);
  return id;
}

// ---- music ----

void CSoundTags::rememberMusic(const CScriptBlock& block, bool loop, bool restoring) {
  // A restored tag never rewrites the memory; a once-played music clears it, so a load does not
  // restart music that would have ended.
  if (restoring) return;
  m_memory.hasMusic = loop;
  m_memory.music = loop ? block : CScriptBlock();
}

// The current music and any music still fading out both stop at once before the new one starts.
void CSoundTags::playMusic(CScriptBlock& block, bool restoring) {
  m_music->stop(m_musicId, 0);
  m_music->stop(m_crossfadeId, 0);
  m_musicId = m_crossfadeId = 0;
  startMusic(block, tagparam::integer(block, "time"), restoring);
}

// Any earlier fade-out is cut at once, the current music becomes the one fading out over time ms,
// and the new music fades in over the same time. With A playing and B fading, sxfade C stops B,
// fades A out and fades C in.
void CSoundTags::crossfadeMusic(CScriptBlock& block, bool restoring) {
  const int time = tagparam::integer(block, "time");
  m_music->stop(m_crossfadeId, 0);
  m_crossfadeId = m_musicId;
  m_musicId = 0;
  m_music->stop(m_crossfadeId, time);
  startMusic(block, time, restoring);
}

// Remembers the music for loading, then (unless debug-skipping) starts it fading in
// over fadeIn ms as the current music.
void CSoundTags::startMusic(CScriptBlock& block, int fadeIn, bool restoring) {
  const bool loop = musicLoops(block);
  rememberMusic(block, loop, restoring);
  // The memory is already updated, so a save made during the skip still holds this music.
  if (m_host->debugSkipping()) return;
  const int id = startSound(*m_music, block, loop);
  // A failed load leaves no current music, because the old one has already stopped or is fading
  // out.
  if (id == 0) return;
  m_musicId = id;
  m_music->play(id, fadeIn, loop);
}

// A live stop forgets the remembered music, while a restored one leaves it.
void CSoundTags::stopMusic(CScriptBlock& block, bool restoring) {
  m_music->stop(m_musicId, tagparam::integer(block, "time"));
  m_musicId = 0;
  if (!restoring) rememberMusic(block, false, false);
}

// The remembered block gets the new gain, so a load starts the music at the faded level; only a
// remembered looping music is patched.
void CSoundTags::fadeMusic(CScriptBlock& block, bool restoring) {
  const int gain = tagparam::integer(block, "gain");
  m_music->setVolume(m_musicId, CSoundManager::VOLUME_GAIN, gain, tagparam::integer(block, "time"));
  if (!restoring && m_memory.hasMusic) m_memory.music.set("gain", std::to_string(gain));
}

void CSoundTags::panMusic(CScriptBlock& block, bool restoring) {
  const int pan = tagparam::integer(block, "pan");
  m_music->setPan(m_musicId, pan, tagparam::integer(block, "time"));
  if (!restoring && m_memory.hasMusic) m_memory.music.set("pan", std::to_string(pan));
}

// ---- effects ----

void CSoundTags::playEffect(CScriptBlock& block, bool restoring) {
  // Unlike music, a debug skip here leaves both the memory and the channel's current sound
  // untouched.
  if (m_host->debugSkipping()) return;
  const std::string channel = block.get("id");
  const auto previous = m_channels.find(channel);
  // The channel's previous sound stops at once, even when the new one then fails to load.
  if (previous != m_channels.end()) {
    m_effects->stop(previous->second.id, 0);
    m_channels.erase(previous);
  }
  // Skippable effects are dropped while skipping, after the old sound has stopped and without
  // touching the memory.
  if (tagparam::integer(block, "skippable") != 0 && m_host->skipping()) return;
  const bool loop = effectLoops(block);
  const int id = startSound(*m_effects, block, loop);
  if (id == 0) return;
  Channel& entry = m_channels[channel];
  entry.id = id;
  entry.gainVariable = "s.segain." + channel;
  m_knownChannels.insert(channel);
  IScriptVariables& variables = m_host->variables();
  // The channel gain variable is applied before play, so the sound starts at that level.
  if (variables.exists(entry.gainVariable))
    m_effects->setVolume(id, CSoundManager::VOLUME_CHANNEL, variables.getInt(entry.gainVariable), 0);
  m_effects->play(id, tagparam::integer(block, "time"), loop);
  // A once-played effect stores an empty block, which blocksToRestore skips, rather than erasing
  // the entry.
  if (!restoring) m_memory.effects[channel] = loop ? block : CScriptBlock();
}

// The m_channels entry stays until synchroniseVolumes sees that the sound has stopped.
void CSoundTags::stopEffect(CScriptBlock& block, bool restoring) {
  const std::string& channel = block.get("id");
  if (const int id = channelId(channel)) m_effects->stop(id, tagparam::integer(block, "time"));
  if (!restoring) m_memory.effects.erase(channel);
}

// Only a remembered looping effect, one with a non-empty block, gets its gain patched for loading.
void CSoundTags::fadeEffect(CScriptBlock& block, bool restoring) {
  const std::string& channel = block.get("id");
  const int gain = tagparam::integer(block, "gain");
  m_effects->setVolume(channelId(channel), CSoundManager::VOLUME_GAIN, gain,
                       tagparam::integer(block, "time"));
  const auto remembered = m_memory.effects.find(channel);
  if (!restoring && remembered != m_memory.effects.end() && !remembered->second.name().empty())
    remembered->second.set("gain", std::to_string(gain));
}

void CSoundTags::panEffect(CScriptBlock& block, bool restoring) {
  const std::string& channel = block.get("id");
  const int pan = tagparam::integer(block, "pan");
  m_effects->setPan(channelId(channel), pan, tagparam::integer(block, "time"));
  const auto remembered = m_memory.effects.find(channel);
  if (!restoring && remembered != m_memory.effects.end() && !remembered->second.name().empty())
    remembered->second.set("pan", std::to_string(pan));
}

// The copy is played as a live seplay, so it also stops the channel's previous sound and updates
// the memory; the original block goes to the page records.
void CSoundTags::voice(CScriptBlock& block, bool restoring) {
  if (restoring) return;
  // Remembered as an effect tag, so that a load starts it again (a restored voice tag
  // plays nothing).
  CScriptBlock effect = block;
  effect.setName("seplay");
  playEffect(effect, false);
  m_voices.append(block);
}

// The closing tag joins the page records too, and a restored one is ignored.
void CSoundTags::endVoice(CScriptBlock& block, bool restoring) {
  if (!restoring) m_voices.append(block);
}

// ---- end-of-play events ----

CScriptBlock CSoundTags::handlerBlock(const CScriptBlock& block) const {
  // The handler works on a copy, so the installing tag's block is left unchanged.
  CScriptBlock handler = block;
  // A label alone means a label of the script that installs the handler.
  if (handler.has("label") && !handler.has("file")) handler.set("file", m_host->currentFile());
  return handler;
}

// True means there is nothing to attach to: an unknown channel gives id 0, and the manager decides
// whether that id exists.
bool CSoundTags::finishTarget(const CScriptBlock& block, CSoundManager*& manager, int& id) {
  if (block.has("id")) {
    manager = m_effects.get();
    id = channelId(block.get("id"));
  } else {
    manager = m_music.get();
    id = m_musicId;
  }
  return !manager->exists(id);
}

// The handler holds the host pointer and a copy of the block; the host is owned here, so the
// handler must not run after this object is gone.
void CSoundTags::setOnSoundFinish(CScriptBlock& block, bool) {
  CSoundManager* manager = nullptr;
  int id = 0;
  if (finishTarget(block, manager, id)) return;
  ISoundHost* host = m_host.get();
  manager->setFinishHandler(id, [host, handler = handlerBlock(block)] { host->soundFinished(handler); });
}

// The handler is cleared only when the target sound exists; otherwise nothing happens.
void CSoundTags::delOnSoundFinish(CScriptBlock& block, bool) {
  CSoundManager* manager = nullptr;
  int id = 0;
  if (!finishTarget(block, manager, id)) manager->clearFinishHandler(id);
}

}  // namespace velmora
