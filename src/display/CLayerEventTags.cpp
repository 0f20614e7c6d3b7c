// Layer and engine-wide event tags. Errors are logged with the block and the script
// goes on; a handler naming a missing label is stored as given and reports when it fires.
#include "display/CLayerEventTags.h"

#include <algorithm>
#include <cstdlib>

#include "core/TagValues.h"
#include "display/CVelmoraLayer.h"
#include "display/IStage.h"
#include "script/IEventHost.h"
#include "script/ITagContext.h"

namespace velmora {

namespace {

// Indexed by event kind; kindOf and reportLayerEvent translate through this table, so its order
// must follow the LAYER_EVENT constants.
const char* const kTypeNames[LAYER_EVENT_COUNT] = {"click",  "rollover", "rollout",
                                                   "dragin", "drag",     "dragout"};
const char kLayerNotFound[] = "指定されたレイヤーが見つかりません。";
const char kBadParameters[] = "パラメータが不足しているか、間違っています。";

struct SlotTag {
  const char* event;
  IEventHost::HandlerSlot slot;
};
// Each name becomes a seton/delon tag pair bound to one handler slot of the event host.
const SlotTag kSlotTags[] = {
    {"automodein", IEventHost::HANDLER_AUTOMODE_IN},
    {"automodeout", IEventHost::HANDLER_AUTOMODE_OUT},
    {"commandskipin", IEventHost::HANDLER_COMMANDSKIP_IN},
    {"commandskipout", IEventHost::HANDLER_COMMANDSKIP_OUT},
    {"controlskipin", IEventHost::HANDLER_CONTROLSKIP_IN},
    {"controlskipout", IEventHost::HANDLER_CONTROLSKIP_OUT},
    {"hidein", IEventHost::HANDLER_HIDE_IN},
    {"hideout", IEventHost::HANDLER_HIDE_OUT},
    {"backlogin", IEventHost::HANDLER_BACKLOG_IN},
    {"backlogout", IEventHost::HANDLER_BACKLOG_OUT},
    {"dirchg", IEventHost::HANDLER_DIRECTION_CHANGE},
};

// A decimal integer filling the whole text.
bool parseInt(const std::string& text, int& value) {
  return tagvalue::wholeInteger(text, value);
}

// Click and rollover are reported as penetrating only when the handler has a penetration parameter
// that reads as a true flag; every other kind always penetrates.
bool penetrates(int kind, const LayerHandler& handler) {
  if (kind != LAYER_EVENT_CLICK && kind != LAYER_EVENT_ROLLOVER) return true;
  const auto found = handler.find("penetration");
  return found != handler.end() && tagvalue::flag(found->second);
}

}  // namespace

CLayerEventTags::CLayerEventTags(ITagContext& host, IEventHost& events, IStage& stage, RecordLookup records)
    : m_host(host), m_events(events), m_stage(stage), m_records(std::move(records)) {}

int CLayerEventTags::kindOf(const std::string& type) {
  for (int kind = 0; kind < LAYER_EVENT_COUNT; ++kind)
    if (type == kTypeNames[kind]) return kind;
  return -1;
}

// The stored callbacks capture this, so the object must outlive the event host and the stage. Key
// bindings are installed only when a key query is given, which is what lets firePushHandlers call
// m_keys unchecked.
void CLayerEventTags::install(std::function<TLayerPointer()> pointer, KeyQuery keys) {
  m_pointer = pointer;
  m_keys = std::move(keys);
  if (m_keys) m_events.setKeyBindings([this] { return firePushHandlers(); });
  m_stage.setLayerEvents(std::move(pointer),
                         [this](int kind, const LayerHandler& handler) { reportLayerEvent(kind, handler); });
  registerLayerTags();
  registerEngineTags();
}

// The member-function pointer is bound to this, so each tag added here calls into this object.
void CLayerEventTags::add(const std::string& name, Handler handler) {
  m_events.registerTag(
      name, [this, handler](CScriptBlock& block, bool replaying) { (this->*handler)(block, replaying); });
}

void CLayerEventTags::registerLayerTags() {
  for (int kind = 0; kind < LAYER_EVENT_COUNT; ++kind) {
    const std::string type = kTypeNames[kind];
    // The tag names are built from the type table; "click", for example, gives seton and delon
    // tags of that type, each bound to its kind.
    m_events.registerTag("seton" + type, [this, kind](CScriptBlock& b, bool r) { setOn(kind, b, r); });
    m_events.registerTag("delon" + type, [this, kind](CScriptBlock& b, bool r) { delOn(kind, b, r); });
  }
  add("lyevent", &CLayerEventTags::lyevent);
  add("lydrag", &CLayerEventTags::lydrag);
}

void CLayerEventTags::registerEngineTags() {
  for (const SlotTag& tag : kSlotTags) {
    const IEventHost::HandlerSlot slot = tag.slot;
    m_events.registerTag(std::string("seton") + tag.event, [this, slot](CScriptBlock& block, bool) {
      // Engine-wide handlers live in the event host and are not recorded; the delon tag stores an
      // empty block.
      m_events.setEventHandler(slot, handlerBlock(block));
    });
    m_events.registerTag(std::string("delon") + tag.event, [this, slot](CScriptBlock&, bool) {
      m_events.setEventHandler(slot, CScriptBlock());
    });
  }
  add("setonpush", &CLayerEventTags::setonpush);
  add("delonpush", &CLayerEventTags::delonpush);
  add("setonvideofinish", &CLayerEventTags::setonvideofinish);
  add("delonvideofinish", &CLayerEventTags::delonvideofinish);
  add("setonsoundfinish", &CLayerEventTags::setonsoundfinish);
  add("delonsoundfinish", &CLayerEventTags::delonsoundfinish);
  add("setonwindowbutton", &CLayerEventTags::setonwindowbutton);
  add("delonwindowbutton", &CLayerEventTags::delonwindowbutton);
}

// ---- handler blocks ----

CScriptBlock CLayerEventTags::handlerBlock(const CScriptBlock& block) const {
  CScriptBlock handler = block;
  // A label alone means a label of the script that installs the handler.
  if (handler.has("label") && !handler.has("file")) handler.set("file", m_events.currentFile());
  return handler;
}

void CLayerEventTags::reportLayerEvent(int kind, const LayerHandler& handler) {
  if (kind < 0 || kind >= LAYER_EVENT_COUNT) return;
  // The block is named "on" plus the type, as in "onclick", and carries the handler's parameters.
  CScriptBlock block(std::string("on") + kTypeNames[kind]);
  block.parameters() = CScriptBlock::Parameters(handler);
  m_events.onEvent(kind, penetrates(kind, handler), block);
}

// ---- layer events ----

std::shared_ptr<CLayerSet> CLayerEventTags::findImageNode(const CScriptBlock& block) {
  const std::string& id = block.get("id");
  // An empty id is treated as not found without a lookup.
  std::shared_ptr<CLayerSet> node = id.empty() ? nullptr : m_stage.getRoot()->findLayer(id);
  if (!node) m_host.logBlock(1, block, kLayerNotFound);
  return node;
}

void CLayerEventTags::record(const CScriptBlock& block, bool replaying) {
  // Nothing is recorded while replaying, without a record lookup, or when the lookup gives no list
  // for the id.
  if (replaying || !m_records) return;
  if (std::vector<CScriptBlock>* list = m_records(block.get("id"))) list->push_back(block);
}

void CLayerEventTags::setOn(int kind, CScriptBlock& block, bool replaying) {
  std::shared_ptr<CLayerSet> node = findImageNode(block);
  if (!node) return;
  // The record keeps the file a lone label was resolved against.
  const CScriptBlock handler = handlerBlock(block);
  // The handler and its record both carry the resolved file, so a replay jumps to the same script.
  node->setHandler(kind, handler.parameters());
  record(handler, replaying);
}

void CLayerEventTags::delOn(int kind, CScriptBlock& block, bool replaying) {
  std::shared_ptr<CLayerSet> node = findImageNode(block);
  if (!node) return;
  // An empty handler removes the one stored. The delon block is recorded so that a replay repeats
  // the removal.
  node->setHandler(kind, LayerHandler());
  record(block, replaying);
}

void CLayerEventTags::lyevent(CScriptBlock& block, bool replaying) {
  const int kind = kindOf(block.get("type"));
  const std::string& mode = block.get("mode");
  // Type and mode are checked before the layer lookup, so bad parameters are reported even when
  // the id is also wrong.
  if (kind < 0 || (mode != "init" && mode != "reset" && mode != "enable" && mode != "disable")) {
    m_host.logBlock(1, block, kBadParameters);
    return;
  }
  std::shared_ptr<CLayerSet> node = findImageNode(block);
  if (!node) return;
  const CScriptBlock handler = handlerBlock(block);
  if (mode == "init")
    node->setHandler(kind, handler.parameters());
  else if (mode == "reset")
    node->setHandler(kind, LayerHandler());
  else
    node->setHandlerEnabled(kind, mode == "enable");
  if (!replaying) recordLyevent(handler, mode);
}

// Keeps the record minimal: the last "init" or "reset" of a type stands for all earlier
// ones, and "enable" only cancels a recorded "disable".
void CLayerEventTags::recordLyevent(const CScriptBlock& block, const std::string& mode) {
  std::vector<CScriptBlock>* list = m_records ? m_records(block.get("id")) : nullptr;
  if (!list) return;
  const std::string& type = block.get("type");
  auto sameType = [&type](const std::string& m) {
    return [&type, m](const CScriptBlock& b) {
      return b.name() == "lyevent" && b.get("type") == type && (m.empty() || b.get("mode") == m);
    };
  };
  if (mode == "init" || mode == "reset") {
    // A record of [init click, disable click, init rollover] becomes [init rollover, reset click]
    // after a "reset" of click.
    list->erase(std::remove_if(list->begin(), list->end(), sameType("")), list->end());
    list->push_back(block);
  } else if (mode == "enable") {
    // "enable" only removes recorded disables of its type and is not stored; "disable" is
    // appended.
    list->erase(std::remove_if(list->begin(), list->end(), sameType("disable")), list->end());
  } else {
    list->push_back(block);
  }
}

void CLayerEventTags::lydrag(CScriptBlock& block, bool) {
  std::shared_ptr<CLayerSet> node = findImageNode(block);
  // A layer that is not draggable ignores lydrag. Otherwise a live dragin handler is reported
  // before the drag starts at the pointer's position.
  if (!node || !node->getDraggable()) return;
  if (node->getHandlerEnabled(LAYER_EVENT_DRAGIN) && !node->getHandler(LAYER_EVENT_DRAGIN).empty())
    reportLayerEvent(LAYER_EVENT_DRAGIN, node->getHandler(LAYER_EVENT_DRAGIN));
  node->beginDrag(m_pointer ? m_pointer().position : TPoint<float>(-1, -1));
}

// ---- engine-wide events ----

void CLayerEventTags::setonpush(CScriptBlock& block, bool) {
  int key = 0;
  // Keys outside 0..319 are rejected. keyrepeat picks the second table, so a key can hold one
  // handler for presses and one for repeats, each replaced by a later setonpush.
  if (!parseInt(block.get("key"), key) || key < 0 || key > 319) {
    m_host.logBlock(1, block, kBadParameters);
    return;
  }
  const bool repeat = block.has("keyrepeat") && tagvalue::flag(block.get("keyrepeat"));
  m_push[repeat ? 1 : 0][key] = handlerBlock(block);
}

void CLayerEventTags::delonpush(CScriptBlock& block, bool) {
  int key = 0;
  if (!parseInt(block.get("key"), key)) {
    m_host.logBlock(1, block, kBadParameters);
    return;
  }
  // Deleting takes any integer key and clears it from both tables.
  m_push[0].erase(key);
  m_push[1].erase(key);
}

void CLayerEventTags::setonvideofinish(CScriptBlock& block, bool) {
  if (block.get("id").empty()) {
    m_host.logBlock(1, block, kBadParameters);
    return;
  }
  // Handlers are kept by video id; a second setonvideofinish for the same id replaces the first.
  m_videoFinish[block.get("id")] = handlerBlock(block);
}

void CLayerEventTags::delonvideofinish(CScriptBlock& block, bool) {
  m_videoFinish.erase(block.get("id"));
}

void CLayerEventTags::setonsoundfinish(CScriptBlock& block, bool) {
  // Once handSoundFinishTo has supplied callbacks, the sound-finish tags go to them and the local
  // table is no longer changed.
  if (m_soundFinishSet)
    m_soundFinishSet(block);
  else
    m_soundFinish[block.get("id")] = handlerBlock(block);
}

void CLayerEventTags::delonsoundfinish(CScriptBlock& block, bool) {
  if (m_soundFinishRemove)
    m_soundFinishRemove(block);
  else
    m_soundFinish.erase(block.get("id"));
}

void CLayerEventTags::handSoundFinishTo(std::function<void(CScriptBlock&)> set,
                                        std::function<void(CScriptBlock&)> remove) {
  m_soundFinishSet = std::move(set);
  m_soundFinishRemove = std::move(remove);
}

void CLayerEventTags::setonwindowbutton(CScriptBlock& block, bool) {
  int button = 0;
  // Without a button parameter the handler takes the general window-button slot. With one, the
  // parameter must be an integer and binds that button only.
  if (!block.has("button")) {
    m_events.setEventHandler(IEventHost::HANDLER_WINDOW_BUTTON, handlerBlock(block));
  } else if (parseInt(block.get("button"), button)) {
    m_events.setWindowButtonHandler(button, handlerBlock(block));
  } else {
    m_host.logBlock(1, block, kBadParameters);
  }
}

void CLayerEventTags::delonwindowbutton(CScriptBlock& block, bool) {
  int button = 0;
  if (!block.has("button"))
    m_events.setEventHandler(IEventHost::HANDLER_WINDOW_BUTTON, CScriptBlock());
  else if (parseInt(block.get("button"), button))
    m_events.setWindowButtonHandler(button, CScriptBlock());
  else
    m_host.logBlock(1, block, kBadParameters);
}

bool CLayerEventTags::firePushHandlers() {
  // Press handlers are checked before repeat handlers, and only the first handler whose key the
  // query reports fires.
  for (int repeat = 0; repeat < 2; ++repeat) {
    for (const auto& [key, handler] : m_push[repeat]) {
      if (!m_keys(key, repeat != 0)) continue;
      const CScriptBlock block = handler;  // the handler may replace the table's entry
      m_events.fireHandler(block);
      return true;
    }
  }
  return false;
}

const CScriptBlock* CLayerEventTags::videoFinishHandler(const std::string& id) const {
  const auto found = m_videoFinish.find(id);
  return found == m_videoFinish.end() ? nullptr : &found->second;
}

const CScriptBlock* CLayerEventTags::soundFinishHandler(const std::string& id) const {
  const auto found = m_soundFinish.find(id);
  return found == m_soundFinish.end() ? nullptr : &found->second;
}

void CLayerEventTags::videoFinished(const std::string& id) {
  // A finish event goes to onEvent as kind 0 and penetrating; an id with no handler does nothing.
  if (const CScriptBlock* handler = videoFinishHandler(id)) m_events.onEvent(0, true, *handler);
}

void CLayerEventTags::soundFinished(const std::string& id) {
  if (const CScriptBlock* handler = soundFinishHandler(id)) m_events.onEvent(0, true, *handler);
}

}  // namespace velmora
