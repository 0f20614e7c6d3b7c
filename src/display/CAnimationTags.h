// CAnimationTags: the "anime" tag, which builds an animation layer frame by frame into
// an object node of the layer tree, and the animation side of "animedel", which is the
// same operation as "lydel". Tree changes go to the back page; layer records are left
// alone while replaying. Every failure is logged and the script goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "display/CAnimationLayer.h"

namespace velmora {

class CScriptBlock;
class IEventHost;
class ILayer;
class ILayerRecords;
class IScriptStatus;
class ITagContext;
class IStage;

class CAnimationTags {
 public:
  // The "lydel" operation: deletes the node at id with its descendants and, unless
  // replaying, their layer records.
  using DeleteLayer = std::function<void(const std::string& id, bool replaying)>;

  // Without deleteLayer, deleteNode (below) on the stage's root is used.
  CAnimationTags(ITagContext& host, IStage& stage, std::shared_ptr<ILayerRecords> records,
                 DeleteLayer deleteLayer = {});

  void anime(CScriptBlock& block, bool replaying);
  void animedel(CScriptBlock& block, bool replaying);

  // The clock of the animations created from now on. By default it is the engine's frame
  // time, so every animation agrees within a frame and a headless run with a fixed-step
  // clock draws the same frames every time.
  void setClock(CAnimationLayer::Clock clock) { m_clock = std::move(clock); }
  // True while a debug skip runs: files are not loaded then.
  void setDebugSkipping(std::function<bool()> skipping) { m_debugSkipping = std::move(skipping); }

  // The "lydel" semantics on the back children of root, for engines whose layer tags
  // do not supply their own operation. A missing id is ignored.
  static void deleteNode(IStage& stage, ILayerRecords& records, const std::string& id, bool replaying);

 private:
  void init(const CScriptBlock& block, bool replaying);
  void initForSkip(const CScriptBlock& block, bool replaying);
  void add(const CScriptBlock& block, bool replaying, bool endMark);
  // The image layer of a frame, its surfaces bound; empty (and logged) on failure.
  std::shared_ptr<ILayer> buildFrame(const CScriptBlock& block);
  void releaseFrame(const std::shared_ptr<ILayer>& frame);
  void insertNode(const std::string& id, std::shared_ptr<IDisplayObject> object);
  void insertNode(const std::string& id, std::shared_ptr<ILayer> image);
  bool skipping() const { return m_debugSkipping && m_debugSkipping(); }

  ITagContext& m_host;
  IStage& m_stage;
  std::shared_ptr<ILayerRecords> m_records;
  DeleteLayer m_deleteLayer;
  std::function<bool()> m_debugSkipping;
  CAnimationLayer::Clock m_clock;
};

// Registers "anime" with the engine ("animedel" is the layer tags' "lydel", registered by
// them). deleteLayer is the engine's one "lydel" operation; the returned object lives as
// long as the registrations.
std::shared_ptr<CAnimationTags> registerAnimationTags(IScriptStatus& host, IEventHost& events, IStage& stage,
                                                      std::shared_ptr<ILayerRecords> records,
                                                      CAnimationTags::DeleteLayer deleteLayer = {});

}  // namespace velmora
