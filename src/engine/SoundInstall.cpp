// The sound unit's glue to the engine: its host, frame step and wait source.
#include "engine/SoundInstall.h"

#include <cstdio>

#include "display/CTweenRegistry.h"
#include "engine/CVelmora.h"
#include "file/CVelmoraPackFile.h"
#include "save/CSerializer.h"
#include "save/ISaveParticipant.h"
#include "script/IFrameParticipant.h"
#include "script/IWaitSource.h"
#include "sound/COpenAlOutput.h"
#include "sound/CSoundPlayer.h"
#include "sound/CSoundTags.h"

namespace velmora {

namespace {

// The engine as the sound tags see it.
class CEngineSoundHost : public ISoundHost {
 public:
  explicit CEngineSoundHost(CVelmora& engine) : m_engine(engine) {}
  void logBlock(int level, const CScriptBlock& block, const std::string& message) override {
    m_engine.logBlock(level, block, "%s", message.c_str());
  }
  void log(int level, const std::string& message) override { m_engine.log(level, "%s", message.c_str()); }
  IScriptVariables& variables() override { return m_engine.variables(); }
  bool skipping() const override { return m_engine.skipping(); }
  bool debugSkipping() const override { return m_engine.debugSkipping(); }
  std::string currentFile() const override { return m_engine.caret().file; }
  void soundFinished(const CScriptBlock& handler) override { m_engine.onEvent(0, true, handler); }
  int now() const override { return m_engine.now(); }

 private:
  CVelmora& m_engine;
};

// The sound unit in the engine's frame and waits. A wait on a channel lasts while a
// sound plays on it; a click ends the wait and leaves the sound playing. The avoid mode
// pauses it.
class CSoundUnit : public IFrameParticipant, public IWaitSource {
 public:
  explicit CSoundUnit(std::shared_ptr<CSoundTags> tags) : m_tags(std::move(tags)) {}
  void update(std::uint32_t) override { m_tags->update(); }
  void keepAlive(std::uint32_t) override { m_tags->update(); }
  void reset() override { m_tags->reset(); }
  void pause(bool paused) override { m_tags->setPaused(paused); }
  bool stillWaiting(const std::string& channel) override {
    int id = 0;
    int startTime = 0;
    return m_tags->channelSound(channel, id, startTime) && m_tags->effectPlaying(id);
  }
  void skip(const std::string&) override {}
  bool startTime(const std::string& channel, int& startTime) override {
    int id = 0;
    return m_tags->channelSound(channel, id, startTime);
  }

 private:
  std::shared_ptr<CSoundTags> m_tags;
};

// The remembered sounds as a save chunk ("sound"): a load stops whatever plays and
// starts the remembered music and looping effects again with the restoring flag, so
// the memory stays as the save had it.
class CSoundSaveChunk : public ISaveParticipant {
 public:
  CSoundSaveChunk(CVelmora& engine, std::shared_ptr<CSoundTags> tags)
      : m_engine(engine), m_tags(std::move(tags)) {}
  std::string saveId() const override { return "sound"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer& out) const override {
    out.field(1, true);
    m_tags->memory().serialize(out);
    out.endObject();
  }
  bool readSave(CSerializer& in, std::uint32_t, std::string& error) override {
    CSoundMemory memory;
    if (in.select(1, true)) {
      error = "サウンドの記録がありません。";
      return true;
    }
    memory.deserialize(in);
    in.endObject();
    m_pending = std::move(memory);
    m_hasPending = true;
    return false;
  }
  void afterLoad() override {
    if (!m_hasPending) return;
    m_hasPending = false;
    // What plays now and is not part of the save stops: the music (a saved one starts
    // again below) and the looping effects of channels the save does not restart.
    CScriptBlock stopMusic("sstop");
    m_engine.executeTag(stopMusic, true);
    for (const auto& [channel, block] : m_tags->memory().effects) {
      if (m_pending.effects.count(channel) != 0) continue;
      CScriptBlock stopEffect("sestop", "id", channel);
      m_engine.executeTag(stopEffect, true);
    }
    m_tags->voices().clear();
    for (CScriptBlock block : m_pending.blocksToRestore()) m_engine.executeTag(block, true);
    m_tags->memory() = m_pending;
  }

 private:
  CVelmora& m_engine;
  std::shared_ptr<CSoundTags> m_tags;
  CSoundMemory m_pending;
  bool m_hasPending = false;
};

// What the sound family keeps alive.
struct TSoundFamily {
  std::shared_ptr<CSoundUnit> unit;
  std::unique_ptr<CSoundSaveChunk> chunk;
};

// The event family owns these two names; it hands their blocks to the sound unit.
bool isEventFamilyTag(const std::string& name) {
  return name == "setonsoundfinish" || name == "delonsoundfinish";
}

}  // namespace

std::shared_ptr<void> installSound(CVelmora& engine, std::shared_ptr<ISoundOutput> output) {
  if (!output) {
    output = openSoundOutput(
        engine.headless(), [&engine] { return static_cast<std::uint32_t>(engine.now()); },
        [&engine](const std::string& note) {
          std::fprintf(stderr, "velmora: %s\n", note.c_str());
          engine.log(2, "%s", note.c_str());
        });
  }
  auto sound = std::make_shared<CSoundTags>(
      std::make_unique<CEngineSoundHost>(engine), std::make_shared<CSoundPlayerFactory>(std::move(output)),
      CSoundLoaders::createDefault(std::make_shared<CVelmoraPackFileFactory>()), CTweenRegistry::instance());
  sound->install([&engine](const std::string& name, CSoundTags::TagHandler handler) {
    if (!isEventFamilyTag(name)) engine.registerTag(name, std::move(handler));
  });
  auto family = std::make_shared<TSoundFamily>();
  family->unit = std::make_shared<CSoundUnit>(sound);
  family->chunk = std::make_unique<CSoundSaveChunk>(engine, sound);
  engine.registerFrameParticipant(family->unit.get(), FrameSlot::Sound);
  engine.registerWaitSource(CCaret::kSoundWait, family->unit.get());
  engine.registerSaveParticipant(family->chunk.get());
  // The family (kept alive by the engine as long as its families) owns the tags.
  CSoundTags* tags = sound.get();
  engine.registerVarFunction("get_sound_info",
                             [tags](const CScriptBlock& block) { return tags->answerSoundInfo(block); });
  engine.registerHandlerOwner(kSoundHandlerOwner,
                              {[tags](CScriptBlock& block) { tags->setFinishHandler(block); },
                               [tags](CScriptBlock& block) { tags->removeFinishHandler(block); }});
  engine.setVoicePageSource([tags] { return tags->voices().takePage(); });
  return family;
}

}  // namespace velmora
