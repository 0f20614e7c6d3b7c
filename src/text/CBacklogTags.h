// CBacklogTags: the backlog in the engine: it takes each page "rp" ends (with the voices
// the sound unit heard on it), runs "backloglayer" and "writebacklog", opens and steps
// the backlog status (older and newer pages by keys and the wheel, closing past the
// newest page), answers the var tag's backlog questions and saves the pages as its own
// chunk. The link tags of message text live here too: "link", "/link", "linkreset",
// "linkenable", "linkdisable", and the keys that move a focus through the links.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "save/ISaveParticipant.h"
#include "script/IEngineBacklog.h"
#include "script/IFrameParticipant.h"
#include "script/IScriptHost.h"
#include "text/CBackLog.h"
#include "text/CTextTags.h"

namespace velmora {

class CLinkableTextLayer;

class CBacklogTags : public IEngineBacklog, public IFrameParticipant, public ISaveParticipant {
 public:
  using TagHandler = CTextTags::TagHandler;
  using Register = CTextTags::Register;

  // What the backlog needs from the rest of the engine.
  struct THooks {
    // The voices of the page that just ended (emptied for the next page).
    std::function<std::vector<CScriptBlock>()> takeVoices;
    // Plays a voice block again.
    CBackLog::VoicePlayer playVoice;
    // Runs a link's handler block by the engine's event rules.
    std::function<void(const CScriptBlock& handler)> fireLink;
    // Decided this frame: a key role (6 close, 7 older, 8 newer) or a virtual key.
    std::function<bool(int role)> roleDecided;
    std::function<bool(int key)> keyDecided;
  };
  // The keys of the link focus (virtual keys). Tab and Backspace serve no role by
  // default; Enter decides a focused link (and, as always, advances a click wait).
  static constexpr int kFocusNextKey = 9;      // Tab
  static constexpr int kFocusPreviousKey = 8;  // Backspace
  static constexpr int kFocusDecideKey = 13;   // Enter

  CBacklogTags(IScriptHost& host, CTextTags& text, THooks hooks);

  void registerTags(const Register& add);
  CBackLog& backlog() { return m_backlog; }

  // IEngineBacklog
  bool openBacklog() override;
  bool stepBacklog() override;
  bool answerBacklogState(const std::string& function, const CScriptBlock& block) override;

  // IFrameParticipant: the key focus of the current message layer's links.
  void update(std::uint32_t now) override;
  void reset() override;

  // ISaveParticipant
  std::string saveId() const override { return "backlog"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer& out) const override;
  bool readSave(CSerializer& in, std::uint32_t version, std::string& error) override;

 private:
  void takePage(CMessageLayer::CPage page, const TRect<float>& bounds, const CScriptBlock& rp);
  void backlogLayer(const CScriptBlock& block);
  void backlogTween(const CScriptBlock& block);
  void link(CScriptBlock& block, bool replaying);
  void linkTag(const CScriptBlock& block, bool replaying, void (CLinkableTextLayer::*operation)());
  CLinkableTextLayer* currentText();
  std::shared_ptr<CLinkableTextLayer> backlogText();
  void hideMessageLayers();
  void showMessageLayers();
  void closeBacklog();

  IScriptHost& m_host;
  CTextTags& m_text;
  THooks m_hooks;
  CBackLog m_backlog;
  std::string m_layerId = "backlog";
  bool m_write = true;
  bool m_includeFont = false;
  std::vector<std::string> m_hiddenLayers;  // message layers hidden while the backlog shows
};

}  // namespace velmora
