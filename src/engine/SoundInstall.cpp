// The sound unit's glue to the engine.
#include "engine/SoundInstall.h"

#include <cstdio>

#include "display/CTweenRegistry.h"
#include "file/CVelmoraPackFile.h"
#include "engine/CVelmora.h"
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

}  // namespace

std::shared_ptr<CSoundTags> installSound(CVelmora& engine, bool headless,
                                         std::shared_ptr<ISoundOutput> output) {
  if (!output) {
    output = openSoundOutput(
        headless, [&engine] { return static_cast<std::uint32_t>(engine.now()); },
        [&engine](const std::string& note) {
          std::fprintf(stderr, "velmora: %s\n", note.c_str());
          engine.log(2, "%s", note.c_str());
        });
  }
  auto sound = std::make_shared<CSoundTags>(
      std::make_unique<CEngineSoundHost>(engine), std::make_shared<CSoundPlayerFactory>(std::move(output)),
      CSoundLoaders::createDefault(std::make_shared<CVelmoraPackFileFactory>()), CTweenRegistry::instance());
  sound->install([&engine](const std::string& name, CSoundTags::TagHandler handler) {
    engine.registerTag(name, std::move(handler));
  });
  engine.setSound(sound);
  return sound;
}

}  // namespace velmora
