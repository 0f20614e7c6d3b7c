// The backlog's pages, their replay into a linkable text layer and the bound presentation.
#include "text/CBackLog.h"

#include <algorithm>
#include <utility>

#include "save/CSerializer.h"
#include "script/TagParameters.h"
#include "text/CLinkableTextLayer.h"
#include "text/TextTagParameters.h"

namespace velmora {

namespace {

// The font tags that addPage strips from a page when it is told not to include fonts.
bool isFontBlock(const CScriptBlock& block) {
  return block.name() == "font" || block.name() == "/font" || block.name() == "fontinit";
}

// The replay of one page: the tags that make text, read by the backlog itself (their
// handlers are not run); every other tag is passed over.
class CPageReplay {
 public:
  // The font stack starts from the page's saved fonts, or from the layer's current property when
  // none were saved. Its bottom entry is never popped.
  CPageReplay(CLinkableTextLayer& text, std::vector<CFontProperty> fonts, const CBackLog::VoicePlayer& play)
      : m_text(text), m_fonts(std::move(fonts)), m_play(play) {
    if (m_fonts.empty()) m_fonts.push_back(m_text.property());
    setProperty(m_fonts.back());
  }

  void run(const CScriptBlock& block) {
    const std::string& name = block.name();
    if (name == "print") {
      // Inside a ruby, printed text is collected and placed as one unit with its ruby text at
      // "/ruby".
      if (m_ruby)
        m_rubyBase += block.get("data");
      else
        m_text.print(block.get("data"));
    } else if (name == "rt") {
      m_text.newLine(tagparam::givenAndOn(block, "omitblankline"));
    } else if (name == "font") {
      CFontProperty property = m_text.property();
      applyFontParameters(property, block.parameters());
      m_fonts.push_back(property);
      // A font marked exclude_backlog is still pushed, so that its "/font" pops the right entry,
      // but it leaves the text's property unchanged.
      if (!tagparam::givenAndOn(block, "exclude_backlog")) setProperty(property);
    } else if (name == "/font") {
      popFont();
    } else if (name == "ruby") {
      // A second ruby while one is open is ignored, and the base collected so far is kept.
      if (!m_ruby) m_ruby = true, m_rubyBase.clear(), m_rubyText = block.get("text");
    } else if (name == "/ruby") {
      if (m_ruby) m_text.addUnit(m_rubyBase, m_rubyText), m_ruby = false;
    } else if (name == "voice") {
      CFontProperty property = m_text.property();
      applyFontParameters(property, block.parameters());
      m_fonts.push_back(property);
      setProperty(property);
      beginVoiceLink(block);
    } else if (name == "/voice") {
      m_text.endLink();
      popFont();
    }
  }

  void beginVoiceLink(const CScriptBlock& voice) {
    const CBackLog::VoicePlayer& play = m_play;
    // Captures copies of the player and the voice block, so the link keeps working after the
    // replay is gone. With an empty player, a click on the link does nothing.
    m_text.beginLink([play, voice] {
      if (play) play(voice);
    });
  }

 private:
  void setProperty(const CFontProperty& property) {
    m_text.property() = property;
    m_text.markUnarranged();
  }
  void popFont() {
    // The bottom font is always kept, so an unmatched "/font" or "/voice" falls back to the page's
    // base font.
    if (m_fonts.size() < 2) return;
    m_fonts.pop_back();
    setProperty(m_fonts.back());
  }

  CLinkableTextLayer& m_text;
  std::vector<CFontProperty> m_fonts;
  const CBackLog::VoicePlayer& m_play;
  bool m_ruby = false;
  std::string m_rubyBase;
  std::string m_rubyText;
};

}  // namespace

// --- Pages ------------------------------------------------------------------------------

bool CBackLog::addPage(std::vector<CScriptBlock> blocks, std::vector<CFontProperty> fonts, bool includeFont,
                       std::string annotation, const TRect<float>& bounds, std::vector<CScriptBlock> voices) {
  const bool printed =
      std::any_of(blocks.begin(), blocks.end(), [](const CScriptBlock& b) { return b.name() == "print"; });
  // A page with no printed text is not kept.
  if (!printed) return false;
  // The oldest pages go first. The shown index moves down with them, so it keeps pointing at its
  // page while that page remains.
  while (m_pages.size() >= kMaxPages) {
    m_pages.erase(m_pages.begin());
    if (m_displayed > 0) --m_displayed;
  }
  CPage page;
  // Bounds with a negative size are normalised: left 100 with width -40 gives left 60 and right
  // 100.
  page.left = std::min(bounds.left, bounds.left + bounds.width);
  page.right = std::max(bounds.left, bounds.left + bounds.width);
  page.top = std::min(bounds.top, bounds.top + bounds.height);
  page.bottom = std::max(bounds.top, bounds.top + bounds.height);
  page.annotation = std::move(annotation);
  if (!includeFont) blocks.erase(std::remove_if(blocks.begin(), blocks.end(), isFontBlock), blocks.end());
  page.blocks = std::move(blocks);
  page.fonts = std::move(fonts);
  // Of the sound unit's records, only voice tags are kept.
  voices.erase(
      std::remove_if(voices.begin(), voices.end(), [](const CScriptBlock& b) { return b.name() != "voice"; }),
      voices.end());
  page.voices = std::move(voices);
  m_pages.push_back(std::move(page));
  return true;
}

bool CBackLog::clear() {
  // Refused while the backlog is open, that is, from open until close.
  if (m_displayed >= 0) return false;
  m_pages.clear();
  return true;
}

std::vector<std::string> CBackLog::pageTags(std::size_t index, bool allFonts) const {
  std::vector<std::string> tags;
  if (index >= m_pages.size()) return tags;
  const CPage& page = m_pages[index];
  // With allFonts, the saved font stack comes first as tag text, before the page's own tags.
  if (allFonts)
    for (const CFontProperty& font : page.fonts) tags.push_back(font.toTagText());
  for (const CScriptBlock& block : page.blocks) tags.push_back(block.text());
  return tags;
}

void CBackLog::renderPage(std::size_t index, CLinkableTextLayer& text) const {
  if (index >= m_pages.size()) return;
  const CPage& page = m_pages[index];
  // The layer is settled before the replay: tweens finished, page cleared, then the leaving tweens
  // finished.
  text.finishTweens();
  text.clearPage();
  text.finishLeavingTweens();
  CPageReplay replay(text, page.fonts, m_voicePlayer);
  const bool voiceInText = std::any_of(page.blocks.begin(), page.blocks.end(),
                                       [](const CScriptBlock& b) { return b.name() == "voice"; });
  // A voice known only from the sound unit's records has no place in the text: the
  // page as a whole plays it.
  if (!voiceInText && !page.voices.empty()) replay.beginVoiceLink(page.voices.front());
  for (const CScriptBlock& block : page.blocks) replay.run(block);
  // Closes any link left open, whether by a page-level voice or by a "/voice" missing from the
  // page, before layout.
  text.endLink();
  text.finishTweens();
  text.arrange();
}

// --- The bound presentation -------------------------------------------------------------

bool CBackLog::open(std::shared_ptr<CLinkableTextLayer> text) {
  if (m_pages.empty() || !text) return false;
  m_bound = std::move(text);
  // Opening shows the newest page, with the down-in tween.
  m_displayed = static_cast<int>(m_pages.size()) - 1;
  renderPage(m_displayed, *m_bound);
  m_bound->applyTweens(m_tweens[DOWN_IN], false);
  return true;
}

void CBackLog::show(int index, TweenKind outKind, TweenKind inKind) {
  // The current page leaves with the out tween before the new page is drawn and given the in
  // tween.
  m_bound->clearPage(m_tweens[outKind]);
  m_displayed = index;
  renderPage(index, *m_bound);
  m_bound->applyTweens(m_tweens[inKind], false);
}

bool CBackLog::older() {
  // older steps toward index 0 with the down tweens; newer steps toward the newest page with the
  // up tweens.
  if (!m_bound || m_displayed <= 0) return false;
  show(m_displayed - 1, DOWN_OUT, DOWN_IN);
  return true;
}

bool CBackLog::newer() {
  if (!m_bound || m_displayed + 1 >= static_cast<int>(m_pages.size())) return false;
  show(m_displayed + 1, UP_OUT, UP_IN);
  return true;
}

void CBackLog::close() {
  if (m_bound) m_bound->clearPage(m_tweens[UP_OUT]);
  m_bound.reset();
  // -1 marks the backlog as closed, which clear() requires.
  m_displayed = -1;
}

// --- Saving -----------------------------------------------------------------------------

template <class Self, class Fields>
void CBackLog::CPage::describeFields(Self& self, Fields& fields) {
  // One field list serves both the writer and the reader, so each field is saved and loaded under
  // the same number.
  fields(1, self.left);
  fields(2, self.top);
  fields(3, self.right);
  fields(4, self.bottom);
  fields(5, self.annotation);
  fields(6, self.offset);
  fields(7, self.blocks);
  fields(8, self.fonts);
  fields(9, self.voices);
}

void CBackLog::CPage::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  describeFields(*this, writer);
}

void CBackLog::CPage::deserialize(CSerializer& serializer) {
  CSerializer::CFieldReader reader(serializer);
  describeFields(*this, reader);
}

template <class Self, class Fields>
void CBackLog::describeFields(Self& self, Fields& fields) {
  fields(1, self.m_pages);
  fields(2, self.marginTop);
  fields(3, self.marginMiddle);
  fields(4, self.marginBottom);
  // The tween settings take consecutive numbers from 5, one for each kind.
  for (int kind = 0; kind < TWEEN_KIND_COUNT; ++kind) fields(5 + kind, self.m_tweens[kind]);
}

void CBackLog::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  describeFields(*this, writer);
}

// A saved backlog replaces the pages; a save holding more than the bound keeps the newest.
void CBackLog::deserialize(CSerializer& serializer) {
  // Closes first, so no layer stays bound to pages that are about to be replaced.
  close();
  CSerializer::CFieldReader reader(serializer);
  describeFields(*this, reader);
  if (m_pages.size() > kMaxPages) m_pages.erase(m_pages.begin(), m_pages.end() - kMaxPages);
}

}  // namespace velmora
