// The font stack, page record, settings blocks and saved form of a message layer.
#include "text/CMessageLayer.h"

#include <cstdlib>

#include "core/TagValues.h"
#include "save/CSerializer.h"
#include "script/TagParameters.h"
#include "text/TextTagParameters.h"

namespace velmora {

namespace {

// "True" for a flag parameter: present and not "0".
}  // namespace

CMessageLayer::CMessageLayer(std::shared_ptr<CTextLayer> text) : m_text(std::move(text)) {}

// Every caller leaves at least one entry on the stack first. Marking the text unarranged makes the
// next arrangement use the new property.
void CMessageLayer::makeTopCurrent() {
  m_text->property() = m_fonts.back();
  m_text->markUnarranged();
}

void CMessageLayer::resetFonts(const CFontProperty& defaults) {
  m_fonts.assign(1, defaults);
  makeTopCurrent();
}

void CMessageLayer::ensureFonts(const CFontProperty& defaults) {
  // A layer selected again keeps its stack and its page start.
  if (!m_fonts.empty()) return;
  resetFonts(defaults);
  m_pageStartFonts = m_fonts;
}

void CMessageLayer::applyFont(const CScriptParameters& parameters, bool stack) {
  // The text property is the current top, so the parameters are applied on top of the current
  // font.
  CFontProperty property = m_text->property();
  applyFontParameters(property, parameters);
  if (m_fonts.empty() || stack)
    m_fonts.push_back(property);
  else
    m_fonts.back() = property;
  makeTopCurrent();
}

bool CMessageLayer::popFont() {
  // The bottom entry is never popped.
  if (m_fonts.size() < 2) return false;
  m_fonts.pop_back();
  makeTopCurrent();
  return true;
}

CMessageLayer::CPage CMessageLayer::endPage() {
  CPage page{std::move(m_record), std::move(m_pageStartFonts)};
  // Cleared after the move so the next page's record starts empty.
  m_record.clear();
  m_pageStartFonts = m_fonts;
  for (int kind = 0; kind < SETTING_KIND_COUNT; ++kind)
    if (!m_pending[kind].name().empty()) m_committed[kind] = std::move(m_pending[kind]), m_pending[kind] = {};
  return page;
}

void CMessageLayer::restorePageStart() {
  if (!m_pageStartFonts.empty()) {
    m_fonts = m_pageStartFonts;
    makeTopCurrent();
  }
  // Copies are taken because each apply call overwrites its pending block with the committed one.
  // The page's own pending blocks are put back afterwards, so the next endPage() still commits
  // them.
  const std::array<CScriptBlock, SETTING_KIND_COUNT> committed = m_committed;
  const std::array<CScriptBlock, SETTING_KIND_COUNT> pending = m_pending;
  if (!committed[SETTING_PROHIBIT].name().empty()) applyProhibit(committed[SETTING_PROHIBIT]);
  if (!committed[SETTING_WORDPARTS].name().empty()) applyWordParts(committed[SETTING_WORDPARTS]);
  if (!committed[SETTING_INDENT].name().empty()) applyIndent(committed[SETTING_INDENT]);
  m_pending = pending;
}

void CMessageLayer::applyProhibit(const CScriptBlock& block) {
  const int mode = m_text->getCharsetMode();
  // The head and foot sets are both read in the text layer's charset mode.
  m_text->setProhibit(textCharacterSet(mode, block.get("head")), textCharacterSet(mode, block.get("foot")));
  m_pending[SETTING_PROHIBIT] = block;
}

void CMessageLayer::applyWordParts(const CScriptBlock& block) {
  m_text->setWordParts(textCharacterSet(m_text->getCharsetMode(), block.get("parts")));
  m_pending[SETTING_WORDPARTS] = block;
}

void CMessageLayer::applyIndent(const CScriptBlock& block) {
  // range is read as an integer. nest is on only when it is given and turned on.
  const int range = tagvalue::integer(block.get("range"));
  m_text->setIndent(indentPairs(m_text->getCharsetMode(), block.get("pair")), range,
                    tagparam::givenAndOn(block, "nest"));
  m_pending[SETTING_INDENT] = block;
}

const CScriptBlock& CMessageLayer::settingBlock(SettingKind kind, bool committed) const {
  // Returns a reference into the layer's arrays, valid until the next setting change of that kind.
  return committed ? m_committed[kind] : m_pending[kind];
}

std::vector<std::string> CMessageLayer::pageTags(bool allFonts) const {
  std::vector<std::string> tags;
  if (allFonts)
    for (const CFontProperty& font : m_pageStartFonts) tags.push_back(font.toTagText());
  for (const CScriptBlock& block : m_record) tags.push_back(block.text());
  return tags;
}

template <class Self, class Fields>
void CMessageLayer::describeFields(Self& self, Fields& fields) {
  // One template serves both the writer and the reader, so the field numbers always match. The
  // font stack, the glyph settings and the text layer are not among the fields.
  fields(1, self.m_record);
  fields(2, self.m_pageStartFonts);
  for (int kind = 0; kind < SETTING_KIND_COUNT; ++kind) {
    // Kind 0 uses fields 3 and 4, kind 1 uses 5 and 6, and kind 2 uses 7 and 8.
    fields(3 + 2 * kind, self.m_committed[kind]);
    fields(4 + 2 * kind, self.m_pending[kind]);
  }
  // The four tween lists take fields 9 to 12.
  for (int kind = 0; kind < TWEEN_KIND_COUNT; ++kind) fields(9 + kind, self.m_tweens[kind]);
}

void CMessageLayer::serialize(CSerializer& serializer) const {
  CSerializer::CFieldWriter writer(serializer);
  describeFields(*this, writer);
}

void CMessageLayer::deserialize(CSerializer& serializer) {
  CSerializer::CFieldReader reader(serializer);
  describeFields(*this, reader);
}

}  // namespace velmora
