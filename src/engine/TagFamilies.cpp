// The table of the engine's tag families and the small function that builds each one.
// A family sees the engine as tag context (or IScriptHost when it moves the caret or
// switches modes) plus the one subsystem it works on.
#include "engine/TagFamilies.h"

#include "display/CAnimationTags.h"
#include "display/CLayerEditTag.h"
#include "display/CLayerEventTags.h"
#include "display/CLayerTags.h"
#include "display/CTransitionTags.h"
#include "display/CTweenRegistry.h"
#include "engine/BacklogInstall.h"
#include "engine/CControlTags.h"
#include "engine/CInputTags.h"
#include "engine/CModeTags.h"
#include "engine/CSystemTags.h"
#include "engine/CVarTagBridge.h"
#include "engine/CVelmora.h"
#include "engine/SoundInstall.h"
#include "engine/TextInstall.h"
#include "script/CVarTag.h"
#include "script/IEngineSound.h"
#include "script/IWaitSource.h"

namespace velmora {

namespace {

template <typename Family>
std::shared_ptr<void> hostFamily(CVelmora& engine) {
  auto family = std::make_shared<Family>(engine);
  family->registerTags(engine);
  return family;
}

std::shared_ptr<void> inputFamily(CVelmora& engine) {
  if (!engine.roleInput()) return nullptr;
  auto family = std::make_shared<CInputTags>(engine, *engine.roleInput());
  family->registerTags(engine);
  return family;
}

std::shared_ptr<void> varFamily(CVelmora& engine) {
  CVelmoraVariables* store = engine.variables().varTagStore();
  if (!store) return nullptr;
  auto tag = std::make_shared<CVarTag>();
  auto bridge = std::make_shared<CVarTagBridge>(engine, *store);
  engine.registerTag("var", [tag, bridge](CScriptBlock& block, bool) { tag->execute(block, *bridge); });
  return nullptr;
}

std::shared_ptr<void> layerFamily(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  CLayerTags::THooks hooks;
  hooks.saveDataPath = engine.configuration().getString("SaveDataPath");
  return CLayerTags::install(engine, engine, *engine.stage(), engine.sharedLayerRecords(), std::move(hooks));
}

std::shared_ptr<void> layerEditFamily(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  registerLayerEditTag(
      engine, engine, *engine.stage(),
      [records = engine.sharedLayerRecords()](const std::string& id, const CScriptBlock& block) {
        records->appendRecord(id, block);
      });
  return nullptr;
}

std::shared_ptr<void> animationFamily(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  return registerAnimationTags(engine, engine, *engine.stage(), engine.sharedLayerRecords());
}

// A running transition holds the script in status 2; skipping it commits it at once.
class CTransitionWait : public IWaitSource {
 public:
  explicit CTransitionWait(CTransitionTags& tags) : m_tags(tags) {}
  bool stillWaiting(const std::string&) override { return m_tags.transitionRunning(); }
  void skip(const std::string&) override { m_tags.finishTransition(); }

 private:
  CTransitionTags& m_tags;
};

struct TTransitionFamily {
  std::unique_ptr<CTransitionTags> tags;
  std::unique_ptr<CTransitionWait> wait;
};

std::shared_ptr<void> transitionFamily(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  auto family = std::make_shared<TTransitionFamily>();
  const CConfiguration* configuration = &engine.configuration();
  family->tags = std::make_unique<CTransitionTags>(
      engine, *engine.stage(), [configuration] { return configuration->getString("SaveDataPath"); },
      CTweenRegistry::instance());
  family->tags->registerTags([&engine](const std::string& name, IEventHost::TagHandler handler) {
    engine.registerTag(name, std::move(handler));
  });
  family->wait = std::make_unique<CTransitionWait>(*family->tags);
  engine.registerWaitSource(CVelmora::kTransitionWait, family->wait.get());
  return family;
}

// Layer and engine-wide event handlers; the pointer and keys come from the engine's input.
std::shared_ptr<void> eventFamily(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  auto records = engine.sharedLayerRecords();
  auto family = std::make_shared<CLayerEventTags>(
      engine, engine, *engine.stage(), [records](const std::string& id) { return records->find(id); });
  IRoleInput* input = engine.roleInput();
  CLayerEventTags::KeyQuery keys;
  if (input) keys = [input](int key, bool repeat) { return input->keyPushed(key, repeat); };
  family->install(
      [input] {
        TLayerPointer pointer;
        if (!input) return pointer;
        const IRoleInput::TPointerState state = input->pointerState();
        pointer.position = TPoint<float>(state.x, state.y);
        pointer.leftDecide = state.leftDecide;
        pointer.leftDown = state.leftDown;
        pointer.leftDownEdge = state.leftDownEdge;
        return pointer;
      },
      std::move(keys));
  // Sound-end handlers belong to the playing sounds of the sound unit.
  if (IEngineSound* sound = engine.sound()) {
    family->handSoundFinishTo([sound](CScriptBlock& block) { sound->setFinishHandler(block); },
                              [sound](CScriptBlock& block) { sound->removeFinishHandler(block); });
  }
  return family;
}

std::shared_ptr<void> soundFamily(CVelmora& engine) {
  return installSound(engine);
}

}  // namespace

const std::vector<TTagFamily>& engineTagFamilies() {
  static const std::vector<TTagFamily> families = {
      {"control", hostFamily<CControlTags>},
      {"mode", hostFamily<CModeTags>},
      {"system", hostFamily<CSystemTags>},
      {"input", inputFamily},
      {"variable", varFamily},
      {"animation", animationFamily},
      {"layer", layerEditFamily},
      {"transition", transitionFamily},
      {"layer", layerFamily},
      {"sound", soundFamily},
      {"text", installText},
      {"backlog", installBacklog},
      {"event", eventFamily},
  };
  return families;
}

}  // namespace velmora
