// CLayerEditTag: the "lyedit" tag, which rewrites the pixels of a layer's image for good
// (see CVelmoraLayer::editPixels). It finds the node on the stage, logs failures with the
// block and appends the block to the id's layer record unless replaying, so that a
// loaded game repeats the same edits in the same order.
#pragma once

#include <functional>
#include <string>

namespace velmora {

class CScriptBlock;
class IEventHost;
class IScriptStatus;
class ITagContext;
class IStage;

class CLayerEditTag {
 public:
  // Appends block to the layer record of id.
  using RecordAppender = std::function<void(const std::string& id, const CScriptBlock& block)>;
  // True while a debug skip runs (a failed edit is then recorded all the same).
  using SkipQuery = std::function<bool()>;

  CLayerEditTag(ITagContext& host, IStage& stage, RecordAppender appendRecord, SkipQuery debugSkipping = {});

  void lyedit(CScriptBlock& block, bool replaying);

 private:
  std::string edit(const CScriptBlock& block);

  ITagContext& m_host;
  IStage& m_stage;
  RecordAppender m_appendRecord;
  SkipQuery m_debugSkipping;
};

// Registers "lyedit" on engine; the tag lives as long as the engine's tag table.
void registerLayerEditTag(IScriptStatus& host, IEventHost& events, IStage& stage,
                          CLayerEditTag::RecordAppender appendRecord);

}  // namespace velmora
