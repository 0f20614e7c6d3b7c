// The backlog unit's glue to the engine.
#include "engine/BacklogInstall.h"

#include "engine/CVelmora.h"
#include "text/CBacklogTags.h"

namespace velmora {

namespace {

// Keeps the unit and undoes the engine-wide hooks when the engine goes.
struct TBacklogUnit {
  CVelmora& engine;
  std::unique_ptr<CBacklogTags> tags;
  ~TBacklogUnit() { engine.setBacklog(nullptr); }
};

CBacklogTags::THooks engineHooks(CVelmora& engine) {
  CBacklogTags::THooks hooks;
  hooks.takeVoices = [&engine] { return engine.takeVoicePage(); };
  // A voice plays again as the effect the voice tag started; it is not recorded anew.
  hooks.playVoice = [&engine](const CScriptBlock& voice) {
    CScriptBlock effect = voice;
    effect.setName("seplay");
    if (engine.hasTag("seplay")) engine.executeTag(effect, false);
  };
  hooks.fireLink = [&engine](const CScriptBlock& handler) { engine.onEvent(0, true, handler); };
  IRoleInput* input = engine.roleInput();
  if (input) {
    hooks.roleDecided = [input](int role) { return input->roleDecided(role); };
    hooks.keyDecided = [input](int key) { return input->keyDecided(key); };
  }
  return hooks;
}

}  // namespace

std::shared_ptr<void> installBacklog(CVelmora& engine) {
  auto* text = dynamic_cast<CTextTags*>(engine.text());
  if (!text) return nullptr;
  auto unit = std::shared_ptr<TBacklogUnit>(new TBacklogUnit{engine, nullptr});
  unit->tags = std::make_unique<CBacklogTags>(engine, *text, engineHooks(engine));
  unit->tags->registerTags([&engine](const std::string& name, CBacklogTags::TagHandler handler) {
    engine.registerTag(name, std::move(handler));
  });
  engine.registerFrameParticipant(unit->tags.get(), FrameSlot::Text);
  engine.registerSaveParticipant(unit->tags.get());
  engine.setBacklog(unit->tags.get());
  return unit;
}

}  // namespace velmora
