// CAnimationTags: "anime" (modes "init", "add", "end") and "animedel". A frame is an
// image layer whose surfaces are bound through the surface manager; every binding made
// for a frame that is not kept is handed back at once.
#include "display/CAnimationTags.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "core/TagValues.h"
#include "display/CLayer.h"
#include "display/CVelmoraLayer.h"
#include "display/DisplayProperties.h"
#include "display/ILayerRecords.h"
#include "display/IStage.h"
#include "render/CSurfaceManager.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "script/CScriptBlock.h"
#include "script/IEventHost.h"
#include "script/IScriptStatus.h"

namespace velmora {
namespace {

// These are logged at level 1: the first when a file or mask cannot be bound, the second when id
// holds no animation, the third for a mode other than "init", "add" or "end".
const char* const kFileNotFound = "指定されたファイルは見つからないか、非対応形式です。";
const char* const kAnimationNotFound = "指定されたアニメーションが見つかりません。";
const char* const kBadMode = "modeパラメータが不正です。";

// Milliseconds; a negative time is 0.
std::uint32_t parseTime(const std::string& text) {
  // Text without leading digits gives 0, and "-50" is held at 0.
  return static_cast<std::uint32_t>(std::max(0, tagvalue::integer(text)));
}

}  // namespace

CAnimationTags::CAnimationTags(ITagContext& host, IStage& stage, std::shared_ptr<ILayerRecords> records,
                               DeleteLayer deleteLayer)
    : m_host(host), m_stage(stage), m_records(std::move(records)), m_deleteLayer(std::move(deleteLayer)) {
  // Animations may outlive this object (in the stage's tree), never the engine.
  ITagContext* engine = &m_host;
  // The time is narrowed to 32 bits. The layer takes unsigned differences of readings, so elapsed
  // times stay right across a wrap of the narrowed value.
  m_clock = [engine] { return static_cast<std::uint32_t>(engine->now()); };
  if (!m_deleteLayer) {
    m_deleteLayer = [this](const std::string& id, bool replaying) {
      deleteNode(m_stage, *m_records, id, replaying);
    };
  }
}

void CAnimationTags::anime(CScriptBlock& block, bool replaying) {
  const std::string& mode = block.get("mode");
  if (mode == "init") {
    init(block, replaying);
  } else if (mode == "add" || mode == "end") {
    add(block, replaying, mode == "end");
  } else {
    m_host.logBlock(1, block, kBadMode);
  }
}

void CAnimationTags::animedel(CScriptBlock& block, bool replaying) {
  m_deleteLayer(block.get("id"), replaying);
}

void CAnimationTags::init(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.get("id");
  if (skipping()) {
    initForSkip(block, replaying);
  } else {
    auto frame = buildFrame(block);
    // On a failed build nothing is deleted, so the old node at id stays.
    if (!frame) return;
    auto animation = std::make_shared<CAnimationLayer>(m_clock);
    animation->setFirstFrame(frame);
    // Without loop, the count stays at the endless -1 that setFirstFrame set; "0" stops at the
    // first end mark.
    if (block.has("loop")) animation->setLoopCount(tagvalue::integer(block.get("loop")));
    m_deleteLayer(id, replaying);
    insertNode(id, std::shared_ptr<IDisplayObject>(animation));
  }
  // Records are written in the skip branch too. init replaces the id's records, while add appends
  // to them.
  if (!replaying) m_records->setRecords(id, block);
}

void CAnimationTags::initForSkip(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.get("id");
  m_deleteLayer(id, replaying);
  // During a skip the id gets a plain image layer with no surface bound, so no file is loaded.
  insertNode(id, createImageLayer(m_stage.getRenderer()));
}

void CAnimationTags::add(const CScriptBlock& block, bool replaying, bool endMark) {
  const std::string& id = block.get("id");
  if (!skipping()) {
    std::shared_ptr<ILayer> frame;
    // An end mark builds nothing and adds an empty entry; a failed build was already logged in
    // buildFrame.
    if (!endMark && !(frame = buildFrame(block))) return;
    auto node = m_stage.getRoot()->findLayer(id);
    // Only the fore page is checked. A fore page that is not an animation, such as the image layer
    // a skipped init put there, counts as not found.
    auto animation = node ? std::dynamic_pointer_cast<CAnimationLayer>(node->getForePage()) : nullptr;
    if (!animation) {
      m_host.logBlock(1, block, kAnimationNotFound);
      // For an end mark, frame is empty and releaseFrame does nothing.
      releaseFrame(frame);
      return;
    }
    const std::uint32_t time = parseTime(block.get("time"));
    animation->addFrame(frame, time);
    // A back page split off by "lyprop" shares the frames so far; it gets the new one
    // too, or the frame would be lost at the next flip.
    if (node->hasBackPage()) {
      auto back = std::dynamic_pointer_cast<CAnimationLayer>(node->getBackPage());
      // The identity test keeps a page shared by fore and back from getting the entry twice; the
      // one frame object is shared by both pages.
      if (back && back != animation) back->addFrame(frame, time);
    }
  }
  if (!replaying) m_records->appendRecord(id, block);
}

std::shared_ptr<ILayer> CAnimationTags::buildFrame(const CScriptBlock& block) {
  CSurfaceManager& manager = m_stage.getSurfaceManager();
  auto image = manager.bindSurface(block.get("file"));
  if (!image) {
    m_host.logBlock(1, block, kFileNotFound);
    return nullptr;
  }
  std::shared_ptr<ISurface> mask;
  if (block.has("mask")) {
    mask = manager.bindSurface(block.get("mask"));
    if (!mask) {
      m_host.logBlock(1, block, kFileNotFound);
      // The image binding goes back before failing, so a failed build leaves nothing bound.
      manager.unbindSurface(image);
      return nullptr;
    }
  }
  auto frame = createImageLayer(m_stage.getRenderer());
  frame->setSurface(image);
  if (mask) {
    frame->setMask(mask);
    // A mask of the wrong size or format is refused by the layer; its binding goes back.
    if (frame->getMask() != mask) manager.unbindSurface(mask);
  }
  // The anchor is the image centre, so rotation and scale pivot there; a 200x100 image gets an
  // anchor of 100, 50.
  frame->setAnchorX(image->getWidth() * 0.5f);
  frame->setAnchorY(image->getHeight() * 0.5f);
  // These are applied after the centred anchor, so any anchor they set replaces it.
  applyDisplayProperties(*frame, block.parameters());
  return frame;
}

void CAnimationTags::releaseFrame(const std::shared_ptr<ILayer>& frame) {
  if (!frame) return;
  CSurfaceManager& manager = m_stage.getSurfaceManager();
  // Surface and mask are read back from the layer, so a mask the layer refused (already handed
  // back in buildFrame) is not handed back twice.
  if (auto surface = frame->getSurface()) manager.unbindSurface(surface);
  if (auto mask = frame->getMask()) manager.unbindSurface(mask);
}

void CAnimationTags::insertNode(const std::string& id, std::shared_ptr<IDisplayObject> object) {
  const auto& root = m_stage.getRoot();
  root->setLayer(
      id, std::make_shared<CVelmoraLayer>(root->getRenderer(), std::move(object), root->getReleaser()));
}

void CAnimationTags::insertNode(const std::string& id, std::shared_ptr<ILayer> image) {
  const auto& root = m_stage.getRoot();
  root->setLayer(id,
                 std::make_shared<CVelmoraLayer>(root->getRenderer(), std::move(image), root->getReleaser()));
}

void CAnimationTags::deleteNode(IStage& stage, ILayerRecords& records, const std::string& id,
                                bool replaying) {
  // An empty id would collect every layer of the root.
  if (id.empty()) return;
  const auto& root = stage.getRoot();
  std::map<std::string, std::shared_ptr<CLayerSet>> collected;
  // collected maps the layer ids found under id. These are the records removed below, and an empty
  // map means there is no such node.
  root->collectLayers(id, collected, "");
  if (collected.empty()) return;
  root->setLayer(id, nullptr);
  // While replaying, the tree still changes; only the records are left alone.
  if (replaying) return;
  for (const auto& entry : collected) records.removeRecords(entry.first);
}

std::shared_ptr<CAnimationTags> registerAnimationTags(IScriptStatus& host, IEventHost& events, IStage& stage,
                                                      std::shared_ptr<ILayerRecords> records,
                                                      CAnimationTags::DeleteLayer deleteLayer) {
  auto tags = std::make_shared<CAnimationTags>(host, stage, records, std::move(deleteLayer));
  IScriptStatus* owner = &host;
  // The flag is asked on every tag, so a skip that starts later takes effect at once.
  tags->setDebugSkipping([owner] { return owner->debugSkipping(); });
  // The lambda holds tags, keeping it alive as long as the registration; "animedel" is not
  // registered here.
  events.registerTag("anime", [tags](CScriptBlock& block, bool replaying) { tags->anime(block, replaying); });
  return tags;
}

}  // namespace velmora
