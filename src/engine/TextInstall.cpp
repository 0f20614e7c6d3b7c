// The text unit's glue to the engine.
#include "engine/TextInstall.h"

#include <ctime>

#include "engine/CVelmora.h"
#include "file/CVelmoraPackFile.h"
#include "text/CTextTags.h"
#include "text/TextLog.h"

namespace velmora {

namespace {

// The unit whose engine the fonts' log goes to; a newer engine takes it over.
const void*& logOwner() {
  static const void* owner = nullptr;
  return owner;
}

// Keeps the unit and undoes the engine-wide hooks when the engine goes.
struct TTextUnit {
  CVelmora& engine;
  std::unique_ptr<CTextTags> tags;
  ~TTextUnit() {
    if (logOwner() == this) {
      setTextLogSink({});
      logOwner() = nullptr;
    }
    engine.setText(nullptr);
    engine.registerWaitSource(CCaret::kTextWait, nullptr);
  }
};

// The block the script runs next: the first injected one, else the one at the caret.
std::string nextBlockName(CVelmora& engine) {
  const CCaret& caret = engine.caret();
  if (!caret.injected.empty()) return caret.injected.front().name();
  const CScriptStore::Blocks* blocks = caret.file.empty() ? nullptr : engine.scripts().blocks(caret.file);
  if (!blocks || caret.index < 0 || caret.index >= static_cast<int>(blocks->size())) return {};
  return (*blocks)[caret.index].name();
}

}  // namespace

std::shared_ptr<void> installText(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  setTextLogSink(
      [&engine](int level, const std::string& message) { engine.log(level, "%s", message.c_str()); });
  auto unit = std::shared_ptr<TTextUnit>(new TTextUnit{engine, nullptr});
  logOwner() = unit.get();
  unit->tags =
      std::make_unique<CTextTags>(engine, *engine.stage(), std::make_shared<CVelmoraPackFileFactory>(),
                                  static_cast<std::uint32_t>(std::time(nullptr)));
  unit->tags->registerTags([&engine](const std::string& name, CTextTags::TagHandler handler) {
    engine.registerTag(name, std::move(handler));
  });
  unit->tags->setNextBlockName([&engine] { return nextBlockName(engine); });
  engine.registerFrameParticipant(unit->tags.get());
  engine.registerWaitSource(CCaret::kTextWait, unit->tags.get());
  engine.registerSaveParticipant(unit->tags.get());
  engine.setText(unit->tags.get());
  return unit;
}

}  // namespace velmora
