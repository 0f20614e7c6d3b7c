// CMessageText: the engine-wide text state below the text tags: the message layers by
// id with their layered flags, the current layer and the stack of "chgmsg", the default
// font property and the ruby state, and the work of each text tag. The tag handlers of
// the engine stay thin: they pass the block and the engine's modes in, then log, insert
// blocks and set variables as the returned result says. The layer tree and the glyphs
// are reached through IMessageLayerHost.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "script/CScriptBlock.h"
#include "text/CFontProperty.h"
#include "text/CMessageLayer.h"

namespace velmora {

class IMessageLayerHost {
 public:
  virtual ~IMessageLayerHost() = default;
  // The text layer of a new message layer (with its own glyph renderer and fonts).
  virtual std::shared_ptr<CTextLayer> createTextLayer(const std::string& id) = 0;
  // Puts the message layer into the layer tree under its id, or takes it out.
  virtual void setLayered(const std::string& id, bool layered) = 0;
};

// What a tag handler does after the work: report (logBlock at level with format and
// its one argument), set "s.overflowed", run blocks next, mirror the current id.
struct TTextTagResult {
  int level = 0;                 // 0: nothing to report
  const char* format = nullptr;  // UTF-8 literal; "%s" stands for argument
  std::string argument;          // engine charset
  bool overflowed = false;
  std::vector<CScriptBlock> insert;  // to run next, in this order
  bool currentChanged = false;       // set "s.current_message_layer" to currentId()
};

class CMessageText {
 public:
  // The engine's modes that change what the text tags do.
  struct TModes {
    bool replaying = false;    // a load is rebuilding the text: nothing is recorded
    bool skipping = false;     // skip mode: no tweens
    bool fastForward = false;  // running to a debug target: no text at all
  };

  struct CEntry {
    std::unique_ptr<CMessageLayer> layer;
    bool layered = false;
  };

  CMessageText(IMessageLayerHost& host, int charsetMode, std::uint32_t randomSeed);

  const std::string& currentId() const { return m_currentId; }
  // The current message layer; null until one has been selected.
  CMessageLayer* current();
  CMessageLayer* find(const std::string& id);
  const std::map<std::string, CEntry>& layers() const { return m_layers; }
  const std::vector<std::string>& layerStack() const { return m_stack; }
  void setLayerStack(std::vector<std::string> stack) { m_stack = std::move(stack); }
  CFontProperty& defaultFont() { return m_defaultFont; }
  bool inRuby() const { return m_rubyMode; }

  // Selects (creating when new) a message layer; layered: -1 keep, 0 not layered, 1
  // layered. A new layer starts with the default fonts.
  CMessageLayer& select(const std::string& id, int layered);

  TTextTagResult print(const CScriptBlock& block, const TModes& modes);
  void newLine(const CScriptBlock& block, const TModes& modes);  // "rt"
  // "rp": the finished page (null when replaying or when no layer is current), then the
  // page clear, through the "out" tweens unless skipping.
  std::unique_ptr<CMessageLayer::CPage> endPage(const TModes& modes);
  void startInTweens(const TModes& modes);                                          // "@"
  void startShowTweens(bool show, const CScriptBlock& block, const TModes& modes);  // "scein", "sceout"

  void fontDefault(const CScriptBlock& block);
  void fontInit(const CScriptBlock& block, const TModes& modes);
  void font(const CScriptBlock& block, const TModes& modes);
  TTextTagResult closeFont(const CScriptBlock& block, const TModes& modes);
  // "scetween"; false when "type" names a backlog list (the backlog keeps those).
  bool textTween(const CScriptBlock& block);

  void prohibit(const CScriptBlock& block, const TModes& modes);
  void indent(const CScriptBlock& block, const TModes& modes);
  void wordParts(const CScriptBlock& block, const TModes& modes);

  TTextTagResult ruby(const CScriptBlock& block, const TModes& modes);
  TTextTagResult closeRuby(const CScriptBlock& block, const TModes& modes);

  TTextTagResult changeLayer(const CScriptBlock& block);  // "chgmsg"
  TTextTagResult restoreLayer();                          // "/chgmsg"

  void glyph(const CScriptBlock& block);

 private:
  CMessageLayer& currentLayer();
  void record(const CScriptBlock& block, const TModes& modes);
  TTextTagResult placeFailed(int result, const std::string& rest, const CScriptBlock& retry);

  IMessageLayerHost& m_host;
  int m_charsetMode;
  std::map<std::string, CEntry> m_layers;
  std::string m_currentId;
  std::vector<std::string> m_stack;
  CFontProperty m_defaultFont;
  bool m_rubyMode = false;
  std::string m_rubyBase;
  std::string m_rubyText;
  std::mt19937 m_random;
};

}  // namespace velmora
