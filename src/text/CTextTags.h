// CTextTags: the text tags in the engine. Each handler is thin: it passes its block and
// the engine's modes to CMessageText, then logs, inserts blocks and sets variables as
// the result says. Besides the tags the unit is the "text" wait source (targets "" the
// tweens of the current text, "second" the removal tweens of the last page clear), a
// frame participant that shows the click-wait glyph once the text of a click wait is
// complete and hides it when the wait ends, the var tag's message-layer answers and a
// save participant (the message layers' records, fonts and settings).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/TRect.h"
#include "save/ISaveParticipant.h"
#include "script/IEngineText.h"
#include "script/IFrameParticipant.h"
#include "script/IScriptHost.h"
#include "script/IWaitSource.h"
#include "text/CMessageLayers.h"
#include "text/CMessageText.h"

namespace velmora {

class CTextTags : public IFrameParticipant, public IWaitSource, public IEngineText, public ISaveParticipant {
 public:
  using TagHandler = std::function<void(CScriptBlock& block, bool replaying)>;
  using Register = std::function<void(const std::string& name, TagHandler handler)>;

  CTextTags(IScriptHost& host, CStage& stage, std::shared_ptr<CFileFactory> files, std::uint32_t randomSeed);
  ~CTextTags() override;

  void registerTags(const Register& add);
  // The name of the block the script runs next (a page-end glyph shows before "rp").
  void setNextBlockName(std::function<std::string()> next) { m_nextBlockName = std::move(next); }
  CMessageText& messages() { return *m_text; }
  // Receives each page that "rp" ends (not when replaying), with the text's bounds as
  // they were before the page was cleared.
  using PageSink = std::function<void(CMessageLayer::CPage page, const TRect<float>& bounds,
                                      const CScriptBlock& rp, CMessageLayer& layer)>;
  void setPageSink(PageSink sink) { m_pageSink = std::move(sink); }
  // Receives the "scetween" tags of the four backlog lists.
  void setBacklogTweenSink(std::function<void(const CScriptBlock&)> sink) {
    m_backlogTweenSink = std::move(sink);
  }

  // IFrameParticipant
  void update(std::uint32_t now) override;
  // A boot: the message layers start afresh with the unnamed one current.
  void reset() override;

  // IWaitSource
  bool stillWaiting(const std::string& target) override;
  void skip(const std::string& target) override;

  // IEngineText
  bool answerMessageState(const std::string& function, const CScriptBlock& block) override;

  // ISaveParticipant
  std::string saveId() const override { return "messages"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer& out) const override;
  bool readSave(CSerializer& in, std::uint32_t version, std::string& error) override;

 private:
  CMessageText::TModes modes(bool replaying) const;
  void apply(const TTextTagResult& result, const CScriptBlock& block);
  void clickWait();
  void showGlyph();
  void hideGlyph();
  void checkGlyphLayers(const CScriptBlock& block);
  std::shared_ptr<CLayerSet> glyphLayer(const std::string& name) const;
  void rebuild(CMessageLayer& layer);
  void endPage(const CScriptBlock& block, bool replaying);
  TPoint<float> textEnd(const CTextLayer& text) const;

  IScriptHost& m_host;
  CStage& m_stage;
  std::shared_ptr<CFileFactory> m_files;
  std::uint32_t m_randomSeed;
  std::unique_ptr<CMessageLayers> m_layers;
  std::unique_ptr<CMessageText> m_text;
  std::function<std::string()> m_nextBlockName;
  PageSink m_pageSink;
  std::function<void(const CScriptBlock&)> m_backlogTweenSink;
  std::string m_shownGlyph;  // the glyph layer on show, "" for none
};

}  // namespace velmora
