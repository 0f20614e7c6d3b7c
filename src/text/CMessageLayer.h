// CMessageLayer: what the engine keeps beside the text of one message layer: the font
// stack (its top is always the text layer's property once the stack is set up), the
// page record (the recorded text tags since the page began, with the font stack as it
// was then), the last kinsoku, word-part and indent blocks (pending until the page
// ends, then committed), the text tween lists and the click-wait glyph settings. Saving
// keeps the record, the page-start stack, the settings blocks and the tween lists;
// loading replays the record to rebuild the text.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/TPoint.h"
#include "save/ISerializable.h"
#include "script/CScriptBlock.h"
#include "text/CFontProperty.h"
#include "text/CTextLayer.h"

namespace velmora {

class CMessageLayer : public ISerializable {
 public:
  enum TweenKind : int { TWEENS_IN, TWEENS_OUT, TWEENS_SHOW, TWEENS_HIDE, TWEEN_KIND_COUNT };

  // Click-wait glyph settings: the line-wait and page-wait glyph layers and where they go.
  struct CGlyphInfo {
    bool homing = false;
    bool lineEnabled = false;
    std::string lineLayer;
    TPoint<int> linePosition;
    bool pageEnabled = false;
    std::string pageLayer;
    TPoint<int> pagePosition;
  };

  // A finished page, as the backlog takes it.
  struct CPage {
    std::vector<CScriptBlock> record;
    std::vector<CFontProperty> startFonts;
  };

  explicit CMessageLayer(std::shared_ptr<CTextLayer> text);

  CTextLayer& text() const { return *m_text; }
  const std::shared_ptr<CTextLayer>& textLayer() const { return m_text; }

  // --- Fonts. Each change makes the new top the text layer's property.
  const std::vector<CFontProperty>& fontStack() const { return m_fonts; }
  // "fontinit": only the defaults are left.
  void resetFonts(const CFontProperty& defaults);
  // A layer selected for the first time starts with the defaults, also as its page start.
  void ensureFonts(const CFontProperty& defaults);
  // "font": the parameters applied to a copy of the property, pushed (or, with stack
  // false, replacing the top; an empty stack is always pushed onto).
  void applyFont(const CScriptParameters& parameters, bool stack);
  // "/font": false, with nothing changed, when fewer than two entries are left.
  bool popFont();

  // --- The page.
  void record(const CScriptBlock& block) { m_record.push_back(block); }
  const std::vector<CScriptBlock>& pageRecord() const { return m_record; }
  const std::vector<CFontProperty>& pageStartFonts() const { return m_pageStartFonts; }
  // Hands out the page and starts the next one with the current font stack; the
  // pending settings blocks become the committed ones.
  CPage endPage();

  // After a load: the fonts and committed settings as the page began, so that replaying
  // the record rebuilds the page's text.
  void restorePageStart();

  // --- Line-breaking settings ("prohibit", "wordparts", "indent"); each block is also
  // kept as the pending one of its kind.
  void applyProhibit(const CScriptBlock& block);
  void applyWordParts(const CScriptBlock& block);
  void applyIndent(const CScriptBlock& block);
  enum SettingKind : int { SETTING_PROHIBIT, SETTING_WORDPARTS, SETTING_INDENT, SETTING_KIND_COUNT };
  // The block of a kind (an unnamed block when there is none).
  const CScriptBlock& settingBlock(SettingKind kind, bool committed) const;

  CTextLayer::TweenList& tweens(TweenKind kind) { return m_tweens[kind]; }
  const CTextLayer::TweenList& tweens(TweenKind kind) const { return m_tweens[kind]; }
  CGlyphInfo& glyph() { return m_glyph; }
  const CGlyphInfo& glyph() const { return m_glyph; }

  // The recorded tags of the page as text ("get_message_tags"): with allFonts first the
  // page-start font stack in the font property's tag text, then each recorded block.
  std::vector<std::string> pageTags(bool allFonts) const;

  // Fields 1 page record, 2 page-start fonts, 3-8 the committed and pending settings
  // blocks, 9-12 the tween lists.
  void serialize(CSerializer& serializer) const override;
  void deserialize(CSerializer& serializer) override;

 private:
  template <class Self, class Fields>
  static void describeFields(Self& self, Fields& fields);
  void makeTopCurrent();

  std::shared_ptr<CTextLayer> m_text;
  std::vector<CFontProperty> m_fonts;
  std::vector<CScriptBlock> m_record;
  std::vector<CFontProperty> m_pageStartFonts;
  std::array<CScriptBlock, SETTING_KIND_COUNT> m_committed;
  std::array<CScriptBlock, SETTING_KIND_COUNT> m_pending;
  std::array<CTextLayer::TweenList, TWEEN_KIND_COUNT> m_tweens;
  CGlyphInfo m_glyph;
};

}  // namespace velmora
