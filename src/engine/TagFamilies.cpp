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
#include "engine/CSaveData.h"
#include "engine/CSystemTags.h"
#include "engine/CTextEntryPainter.h"
#include "engine/CTextEntryTags.h"
#include "engine/CVarTagBridge.h"
#include "engine/CVelmora.h"
#include "engine/NetInstall.h"
#include "engine/SoundInstall.h"
#include "engine/TextInstall.h"
#include "engine/VideoInstall.h"
#include "platform/NativeWindow.h"
#include "script/CVarTag.h"
#include "script/IWaitSource.h"
#include "video/CVideoTags.h"

namespace velmora {

namespace {

// Builds a family whose constructor takes only the engine, registers its tags on the engine, and
// returns the family so the engine keeps it alive; the control, mode and system entries use it.
template <typename Family>
std::shared_ptr<void> hostFamily(CVelmora& engine) {
  auto family = std::make_shared<Family>(engine);
  family->registerTags(engine);
  return family;
}

// Without the engine's input role nothing is built and nullptr is returned, so the table entry
// installs nothing.
std::shared_ptr<void> inputFamily(CVelmora& engine) {
  if (!engine.roleInput()) return nullptr;
  auto family = std::make_shared<CInputTags>(engine, *engine.roleInput());
  family->registerTags(engine);
  return family;
}

// The tag and its bridge live in the captures of the registered "var" handler, not in the engine's
// keep-alive list, which is why this returns nullptr even when installed; without a var-tag store,
// "var" is not registered.
std::shared_ptr<void> varFamily(CVelmora& engine) {
  CVelmoraVariables* store = engine.variables().varTagStore();
  if (!store) return nullptr;
  auto tag = std::make_shared<CVarTag>();
  auto bridge = std::make_shared<CVarTagBridge>(engine, *store);
  engine.registerTag("var", [tag, bridge](CScriptBlock& block, bool) { tag->execute(block, *bridge); });
  return nullptr;
}

// SaveDataPath is read once here into the hooks, so a later change to the configuration does not
// reach the layer tags.
std::shared_ptr<void> layerFamily(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  CLayerTags::THooks hooks;
  hooks.saveDataPath = engine.configuration().getString("SaveDataPath");
  return CLayerTags::install(engine, engine, *engine.stage(), engine.sharedLayerRecords(), std::move(hooks));
}

// Each edited block is appended to the shared layer records under its id; the lambda holds the
// records' shared pointer, so nothing else needs keeping.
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
  // The wait's argument is ignored: any running transition holds the script.
  bool stillWaiting(const std::string&) override { return m_tags.transitionRunning(); }
  void skip(const std::string&) override { m_tags.finishTransition(); }

 private:
  CTransitionTags& m_tags;
};

// The wait holds a reference to the tags; it is declared after them, so it is destroyed first and
// the reference never outlives its target.
struct TTransitionFamily {
  std::unique_ptr<CTransitionTags> tags;
  std::unique_ptr<CTransitionWait> wait;
};

std::shared_ptr<void> transitionFamily(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  auto family = std::make_shared<TTransitionFamily>();
  // The configuration is captured by pointer and SaveDataPath is read on each call, unlike the
  // layer family, which reads it once.
  const CConfiguration* configuration = &engine.configuration();
  family->tags = std::make_unique<CTransitionTags>(
      engine, *engine.stage(), [configuration] { return configuration->getString("SaveDataPath"); },
      CTweenRegistry::instance());
  // CTransitionTags registers through a callback, so this adapter forwards each name and handler
  // to the engine's tag table.
  family->tags->registerTags([&engine](const std::string& name, IEventHost::TagHandler handler) {
    engine.registerTag(name, std::move(handler));
  });
  // The engine keeps only a raw pointer to the wait, which stays valid while the returned family
  // is kept alive.
  family->wait = std::make_unique<CTransitionWait>(*family->tags);
  engine.registerWaitSource(CVelmora::kTransitionWait, family->wait.get());
  return family;
}

// Layer and engine-wide event handlers; the pointer and keys come from the engine's input.
std::shared_ptr<void> eventFamily(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  auto records = engine.sharedLayerRecords();
  // Layers are found by id through the shared records, captured by value so the lookup keeps them
  // alive.
  auto family = std::make_shared<CLayerEventTags>(
      engine, engine, *engine.stage(), [records](const std::string& id) { return records->find(id); });
  IRoleInput* input = engine.roleInput();
  CLayerEventTags::KeyQuery keys;
  // Without input, keys stays empty, so the key handlers get no query.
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
  if (const CVelmora::THandlerOwner* sound = engine.handlerOwner(kSoundHandlerOwner))
    family->handSoundFinishTo(sound->set, sound->remove);
  // Video-end handlers are reported by the video unit when the layer's video ends.
  if (auto* video = dynamic_cast<CVideoTags*>(engine.waitSource(CCaret::kVideoWait))) {
    // Only a raw pointer to the family is captured, so the video unit does not extend the event
    // family's life.
    CLayerEventTags* events = family.get();
    video->setFinishReporter([events](const std::string& id) { events->videoFinished(id); });
  }
  return family;
}

std::shared_ptr<void> soundFamily(CVelmora& engine) {
  return installSound(engine);
}

// The save data belongs to the engine, so registering its tags leaves nothing to keep.
std::shared_ptr<void> saveFamily(CVelmora& engine) {
  engine.saveData().registerTags();
  return nullptr;
}

// Text entries read the input and draw over the stage; a plain dialog in a window is
// the system's message box.
std::shared_ptr<void> textEntryFamily(CVelmora& engine) {
  // Text entry needs input. Its view is drawn only when there is a stage, and a message box is
  // offered only when not headless; otherwise each is left empty. The engine gets a raw
  // frame-participant pointer that the returned family keeps valid.
  if (!engine.roleInput()) return nullptr;
  std::unique_ptr<ITextEntryView> view;
  if (engine.stage()) view = std::make_unique<CTextEntryPainter>(*engine.stage());
  CTextEntryTags::MessageBox messageBox;
  if (!engine.headless()) messageBox = &platform::NativeWindow::askWithMessageBox;
  auto family = std::make_shared<CTextEntryTags>(engine, *engine.roleInput(), std::move(view), messageBox);
  family->registerTags(engine);
  engine.registerFrameParticipant(family.get());
  return family;
}

}  // namespace

// Built once, on the first call. The order matters: eventFamily looks up the "sound" handler owner
// and the video wait source, so "sound" and "video" come before "event". Two entries carry the
// name "layer": the edit tag and the layer tags.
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
      {"video", installVideo},
      {"backlog", installBacklog},
      {"event", eventFamily},
      {"net", installNet},
      {"save", saveFamily},
      {"text entry", textEntryFamily},
  };
  return families;
}

}  // namespace velmora
