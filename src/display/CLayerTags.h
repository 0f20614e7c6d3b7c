// CLayerTags: the layer tags ("lyc", "lydel"/"animedel", "lyrename", "lyprop", "lysave",
// "slider", "uidel") and the layer tween tags ("lytween", "lytweendel", "tweenset",
// "/tweenset"). They edit the back page of the stage's layer tree and keep the layer
// records, the blocks that rebuild each layer on load; while replaying, the tree changes
// but the records are left alone. Every failure is logged and leaves the tree and the
// records as they were.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "display/CLayerRecords.h"
#include "display/CTweenRegistry.h"
#include "display/CTweenSequence.h"
#include "display/CUISlider.h"

namespace velmora {

class CScriptBlock;
class IEventHost;
class CLayerSet;
class CVelmoraLayer;
class IScriptStatus;
class IStage;
class ISurface;

class CLayerTags {
 public:
  using TagHandler = std::function<void(CScriptBlock& block, bool replaying)>;
  using Registrar = std::function<void(const std::string& name, TagHandler handler)>;

  // What the tags need beyond the host and the stage.
  struct THooks {
    std::string saveDataPath;             // "SaveDataPath": where "lysave" writes
    std::function<bool()> debugSkipping;  // a debug skip runs: "lyc" loads nothing
    CUISlider::PointerSource pointer;     // the pointer the sliders follow
  };

  CLayerTags(IScriptStatus& host, IStage& stage, THooks hooks,
             CTweenRegistry& registry = CTweenRegistry::instance());
  ~CLayerTags();
  CLayerTags(const CLayerTags&) = delete;
  CLayerTags& operator=(const CLayerTags&) = delete;

  // Registers every tag of this unit under its name.
  void registerTags(const Registrar& registrar);
  // Builds the unit for an engine: registers the tags with events and keeps its layer
  // records in records (the engine routes tween-end handlers to its events itself). Absent hooks default to
  // the host's debug skip and the logic pass's pointer.
  static std::shared_ptr<CLayerTags> install(IScriptStatus& host, IEventHost& events, IStage& stage,
                                             std::shared_ptr<CLayerRecords> records, THooks hooks);
  // The pointer of the logic pass that is running (see CLayerEventScope).
  static CUISlider::TPointer pointerOfLogicPass();

  void lyc(CScriptBlock& block, bool replaying);
  void lydel(CScriptBlock& block, bool replaying);
  void lyrename(CScriptBlock& block, bool replaying);
  void lyprop(CScriptBlock& block, bool replaying);
  void lysave(CScriptBlock& block, bool replaying);
  void slider(CScriptBlock& block, bool replaying);
  void uidel(CScriptBlock& block, bool replaying);
  void lytween(CScriptBlock& block, bool replaying);
  void lytweendel(CScriptBlock& block, bool replaying);
  void tweenset(CScriptBlock& block, bool replaying);
  void tweensetEnd(CScriptBlock& block, bool replaying);

  CLayerRecords& records() { return *m_records; }
  // Shares the engine's record store, so every layer tag family keeps one set of records.
  void useRecords(std::shared_ptr<CLayerRecords> records) { m_records = std::move(records); }
  CTweenSequence& tweenSequence() { return m_sequence; }

  // A dotted id whose components are all non-empty.
  static bool isValidId(const std::string& id);
  // A "color" value: six hex digits (optionally after 0x/0X) are opaque RGB, format 1;
  // one to eight hex digits otherwise are AARRGGBB, format 2. True on failure.
  static bool parseColor(const std::string& text, std::uint32_t& argb, int& format);

 private:
  // The node at id ("!" the root); empty when absent or the id is malformed.
  std::shared_ptr<CVelmoraLayer> findNode(const std::string& id) const;
  // The message layer an id of the form "~name" addresses; empty otherwise.
  std::shared_ptr<IDisplayObject> findMessageLayer(const std::string& id) const;
  static bool isMessageLayerId(const std::string& id) { return !id.empty() && id[0] == '~'; }
  // Notes a running tween of the node or message layer at id, so "lytweendel" finds it.
  void addTweenTo(const std::string& id, int tweenId);
  // Whether a node can be inserted at id: every existing node on the way is a group.
  bool canPlace(const std::string& id) const;
  std::shared_ptr<ISurface> makeSolidSurface(const CScriptBlock& block);
  std::shared_ptr<CVelmoraLayer> makeImageNode(const std::shared_ptr<ISurface>& surface,
                                               const std::shared_ptr<ISurface>& mask);
  void deleteNode(const std::string& id, bool replaying);
  // The id under which node sits in the back tree now; empty when it is not there.
  std::string currentId(const CLayerSet& node) const;
  void applyNodeProperties(CVelmoraLayer& node, const CScriptBlock& block);
  void releaseSurface(const std::shared_ptr<ISurface>& surface);
  void recordTween(const CScriptBlock& block, const class CTweenSettings& settings);
  void watchTweens(CVelmoraLayer& node);

  IScriptStatus& m_host;
  IStage& m_stage;
  THooks m_hooks;
  CTweenRegistry& m_registry;
  std::shared_ptr<CLayerRecords> m_records = std::make_shared<CLayerRecords>();
  CTweenSequence m_sequence;
  // Tweens started on message layers, by id ("~name"); ended ones are pruned lazily.
  std::map<std::string, std::set<int>> m_messageLayerTweens;
  // Callbacks held by tweens check this token, so a tween outliving the unit is harmless.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace velmora
