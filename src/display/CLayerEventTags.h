// CLayerEventTags: the tags that attach handler blocks to layer pointer events
// ("setonclick" ... "delondragout", "lyevent", "lydrag") and to engine-wide events
// ("setonpush", mode changes, window buttons, direction, video and sound ends), and the
// sink that turns a layer event of the stage's logic pass into the engine's onEvent.
// Handlers of layers live on the layers (both pages); engine-wide ones in the engine's
// slots, except the per-key, per-video and per-sound tables kept here for their units.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/LayerEvents.h"
#include "script/CScriptBlock.h"

namespace velmora {

class IEventHost;
class ITagContext;
class CLayerSet;
class IStage;

class CLayerEventTags {
 public:
  // The layer record of an id (the blocks that rebuild it on load), or null when the
  // layer keeps none.
  using RecordLookup = std::function<std::vector<CScriptBlock>*(const std::string& id)>;

  CLayerEventTags(ITagContext& host, IEventHost& events, IStage& stage, RecordLookup records = {});

  // Whether a key fires its push handler this frame: decided (repeat false) or pushed,
  // auto-repeat included (repeat true).
  using KeyQuery = std::function<bool(int key, bool repeat)>;

  // Registers the tags, makes the stage report layer events to the engine (reading the
  // pointer once per logic pass) and the engine check the push handlers with keys.
  void install(std::function<TLayerPointer()> pointer, KeyQuery keys = {});
  // Fires the handler of the first key pushed this frame; true when one was fired.
  bool firePushHandlers();

  // The handler the engine runs for a layer event of kind with the given handler.
  void reportLayerEvent(int kind, const LayerHandler& handler);

  // Key handlers by key code: those fired on a decided key, and those fired on every
  // push (auto-repeat included, "keyrepeat").
  const std::map<int, CScriptBlock>& pushHandlers(bool keyRepeat) const { return m_push[keyRepeat ? 1 : 0]; }
  // The block for the end of the video on layer id / the sound id ("" the default
  // channel); null when none is set.
  const CScriptBlock* videoFinishHandler(const std::string& id) const;
  const CScriptBlock* soundFinishHandler(const std::string& id) const;
  // Reports the end of a video or sound to the engine (forced kind 0) when a handler is set.
  void videoFinished(const std::string& id);
  void soundFinished(const std::string& id);
  // A sound unit that keeps sound-end handlers with its playing sounds takes the blocks
  // of "setonsoundfinish"/"delonsoundfinish" instead of the table here.
  void handSoundFinishTo(std::function<void(CScriptBlock&)> set, std::function<void(CScriptBlock&)> remove);

  // Event kind by "type" name ("click" ... "dragout"); -1 when unknown.
  static int kindOf(const std::string& type);

 private:
  using Handler = void (CLayerEventTags::*)(CScriptBlock& block, bool replaying);
  void add(const std::string& name, Handler handler);
  void registerLayerTags();
  void registerEngineTags();

  std::shared_ptr<CLayerSet> findImageNode(const CScriptBlock& block);
  // A copy of the tag's block as a handler block ("file" filled in for a lone "label").
  CScriptBlock handlerBlock(const CScriptBlock& block) const;
  void record(const CScriptBlock& block, bool replaying);
  void setOn(int kind, CScriptBlock& block, bool replaying);
  void delOn(int kind, CScriptBlock& block, bool replaying);
  void lyevent(CScriptBlock& block, bool replaying);
  void recordLyevent(const CScriptBlock& block, const std::string& mode);
  void lydrag(CScriptBlock& block, bool replaying);
  void setonpush(CScriptBlock& block, bool replaying);
  void delonpush(CScriptBlock& block, bool replaying);
  void setonvideofinish(CScriptBlock& block, bool replaying);
  void delonvideofinish(CScriptBlock& block, bool replaying);
  void setonsoundfinish(CScriptBlock& block, bool replaying);
  void delonsoundfinish(CScriptBlock& block, bool replaying);
  void setonwindowbutton(CScriptBlock& block, bool replaying);
  void delonwindowbutton(CScriptBlock& block, bool replaying);

  ITagContext& m_host;
  IEventHost& m_events;
  IStage& m_stage;
  RecordLookup m_records;
  std::function<TLayerPointer()> m_pointer;
  KeyQuery m_keys;
  std::map<int, CScriptBlock> m_push[2];
  std::map<std::string, CScriptBlock> m_videoFinish;
  std::map<std::string, CScriptBlock> m_soundFinish;
  std::function<void(CScriptBlock&)> m_soundFinishSet;
  std::function<void(CScriptBlock&)> m_soundFinishRemove;
};

}  // namespace velmora
