// The "lyedit" tag handler: parameter reading, layer lookup, messages and the record.
#include "display/CLayerEditTag.h"

#include <memory>

#include "display/CVelmoraLayer.h"
#include "display/IStage.h"
#include "script/CScriptBlock.h"
#include "script/IEventHost.h"
#include "script/IScriptStatus.h"

namespace velmora {

namespace {

constexpr const char* kLayerNotFound = "指定されたレイヤーが見つかりません。";

// The log takes a printf format; a message is logged as it is.
std::string literalFormat(const std::string& message) {
  // Each percent sign is doubled, so "50%" becomes "50%%" and is logged as written.
  std::string format;
  for (char c : message) {
    format += c;
    if (c == '%') format += '%';
  }
  return format;
}

}  // namespace

CLayerEditTag::CLayerEditTag(ITagContext& host, IStage& stage, RecordAppender appendRecord,
                             SkipQuery debugSkipping)
    : m_host(host),
      m_stage(stage),
      m_appendRecord(std::move(appendRecord)),
      m_debugSkipping(std::move(debugSkipping)) {}

std::string CLayerEditTag::edit(const CScriptBlock& block) {
  const auto& root = m_stage.getRoot();
  // Only a CVelmoraLayer can be edited. A missing root, an unknown id and a node of another type
  // all give the not-found message.
  const auto node =
      root ? std::dynamic_pointer_cast<CVelmoraLayer>(root->findLayer(block.get("id"))) : nullptr;
  if (!node) return kLayerNotFound;
  // editPixels returns an error text, which is empty on success.
  return node->editPixels(block.parameters(), m_stage.getSurfaceManager());
}

void CLayerEditTag::lyedit(CScriptBlock& block, bool replaying) {
  const std::string error = edit(block);
  if (!error.empty()) m_host.logBlock(1, block, literalFormat(error).c_str());
  const bool skipping = m_debugSkipping && m_debugSkipping();
  // Replays are never recorded, so a loaded game does not append its edits twice. Otherwise a
  // successful edit is recorded, and a failed one only while a debug skip runs.
  if (!replaying && m_appendRecord && (error.empty() || skipping)) m_appendRecord(block.get("id"), block);
}

void registerLayerEditTag(IScriptStatus& host, IEventHost& events, IStage& stage,
                          CLayerEditTag::RecordAppender appendRecord) {
  // The skip query holds host by pointer, so host must outlive the tag.
  IScriptStatus* owner = &host;
  auto tag = std::make_shared<CLayerEditTag>(host, stage, std::move(appendRecord),
                                             [owner] { return owner->debugSkipping(); });
  // The registered lambda owns the shared tag and keeps it alive.
  events.registerTag("lyedit", [tag](CScriptBlock& block, bool replaying) { tag->lyedit(block, replaying); });
}

}  // namespace velmora
