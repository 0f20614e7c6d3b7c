// The sound unit's glue to the engine: its host, frame step and wait source.
#include "engine/SoundInstall.h"

#include <cstdio>

#include "display/CTweenRegistry.h"
#include "engine/CVelmora.h"
#include "file/CVelmoraPackFile.h"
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
// sound plays on it; a click ends the wait and leaves the sound playing.
class CSoundUnit : public IFrameParticipant, public IWaitSource {
 public:
  explicit CSoundUnit(std::shared_ptr<CSoundTags> tags) : m_tags(std::move(tags)) {}
  void update(std::uint32_t) override { m_tags->update(); }
  void keepAlive(std::uint32_t) override { m_tags->update(); }
  void reset() override { m_tags->reset(); }
  bool stillWaiting(const std::string& channel) override {
    int id = 0;
    int startTime = 0;
    return m_tags->channelSound(channel, id, startTime) && m_tags->effectPlaying(id);
  }
  void skip(const std::string&) override {}

 private:
  std::shared_ptr<CSoundTags> m_tags;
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
  auto unit = std::make_shared<CSoundUnit>(sound);
  engine.registerFrameParticipant(unit.get(), FrameSlot::Sound);
  engine.registerWaitSource(CCaret::kSoundWait, unit.get());
  engine.setSound(sound.get());
  return unit;
}

}  // namespace velmora
