// CTextLayer's text intake: the kinsoku and indent settings, cutting text into units,
// making a block of characters for a unit and its ruby, and placing blocks into lines
// under the line-breaking rules. Positions inside lines are set later by arrange.
#include "text/CTextLayer.h"

#include <algorithm>
#include <cstdio>

#include "file/Charset.h"

namespace velmora {

namespace {

const char* const kHeadAscii[] = {"!", "?", "%", ")", "]", "}", ",", ".", ":", ";"};
// 、 。 ， ． ・ ： ； ！ ？ 」 』 ） ｝ 〕 ］ 】
const char* const kHeadWide[] = {"\u3001", "\u3002", "\uFF0C", "\uFF0E", "\u30FB", "\uFF1A",
                                 "\uFF1B", "\uFF01", "\uFF1F", "\u300D", "\u300F", "\uFF09",
                                 "\uFF5D", "\u3015", "\uFF3D", "\u3011"};
const char* const kTailAscii[] = {"(", "[", "{"};
// 「 『 （ ｛ 〔 ［ 【
const char* const kTailWide[] = {"\u300C", "\u300E", "\uFF08", "\uFF5B", "\u3014", "\uFF3B", "\u3010"};

// The ASCII members in every mode; the full-width ones (written here in UTF-8) in the
// modes that have them in their character set.
template <std::size_t AsciiCount, std::size_t WideCount>
TTextCharacterSet defaultKinsokuSet(int charsetMode, const char* const (&ascii)[AsciiCount],
                                    const char* const (&wide)[WideCount]) {
  TTextCharacterSet set(std::begin(ascii), std::end(ascii));
  if (charsetMode == CharsetShiftJis || charsetMode == CharsetUtf8)
    for (const char* member : wide) set.insert(fromUtf8(member, charsetMode));
  return set;
}

// A chain of line breaks and moved-back blocks nests placeBlock calls; real text stays
// far below this, so reaching it means the rules went round in a circle.
constexpr int kMaxPlaceDepth = 256;

const char* const kInvalidBytes = "文字として読めないバイトを飛ばしました。";
const char* const kFontNotOpened = "フォント %s (%d px) を開けません。";
const char* const kPlacementLoop = "行分けの規則が循環したため、残りを次のページに送ります。";

}  // namespace

CTextLayer::CTextLayer(std::shared_ptr<IGlyphSource> glyphs, SpriteFactory sprites, CTweenRegistry& tweens)
    : m_glyphs(std::move(glyphs)),
      m_sprites(std::move(sprites)),
      m_tweens(tweens),
      m_property(m_glyphs ? m_glyphs->getCharsetMode() : CharsetUtf8),
      m_charsetMode(m_glyphs ? m_glyphs->getCharsetMode() : CharsetUtf8) {
  restoreDefaultProhibit(true, true);
  m_lines.push_back(makeLine());
}

// The registry outlives every layer; tweens of characters that are gone would only
// write into nothing, so they are stopped here.
CTextLayer::~CTextLayer() {
  m_tweens.stopEach(m_runningTweens);
  m_tweens.stopEach(m_leavingTweens);
}

void CTextLayer::log(int level, const std::string& message) const {
  if (m_logger) m_logger(level, message);
}

float CTextLayer::getTextWidth() const {
  float widest = 0;
  for (const LinePtr& line : m_lines) widest = std::max(widest, line->width());
  return widest;
}

float CTextLayer::getTextHeight() const {
  const COneLine& line = *m_lines.back();
  const float height = line.contentHeight() > 0 ? line.contentHeight() : m_property.rowHeight();
  return m_lineTop + height;
}

void CTextLayer::setCharsetMode(int charsetMode) {
  m_charsetMode = charsetMode;
  if (m_glyphs) m_glyphs->setCharsetMode(charsetMode);
  restoreDefaultProhibit(true, true);
}

void CTextLayer::restoreDefaultProhibit(bool head, bool tail) {
  if (head) m_headProhibited = defaultKinsokuSet(m_charsetMode, kHeadAscii, kHeadWide);
  if (tail) m_tailProhibited = defaultKinsokuSet(m_charsetMode, kTailAscii, kTailWide);
}

void CTextLayer::setProhibit(const TTextCharacterSet& head, const TTextCharacterSet& tail) {
  restoreDefaultProhibit(head.empty(), tail.empty());
  if (!head.empty()) m_headProhibited = head;
  if (!tail.empty()) m_tailProhibited = tail;
}

void CTextLayer::setIndent(std::vector<std::pair<std::string, std::string>> pairs, int range, bool nest) {
  m_indentPairs = std::move(pairs);
  m_indentRange = range;
  m_indentNest = nest;
}

std::shared_ptr<CTextLayer::COneLine> CTextLayer::makeLine() const {
  return std::make_shared<COneLine>();
}

// --- Units ----------------------------------------------------------------------------

int CTextLayer::print(const std::string& text, std::size_t* rest) {
  bool reportedInvalid = false;
  for (std::size_t at = 0; at < text.size();) {
    if (!textCharacterAt(m_charsetMode, text, at).valid) {
      if (!reportedInvalid) log(2, kInvalidBytes);
      reportedInvalid = true;
      ++at;
      continue;
    }
    const std::size_t length = textUnitLength(m_charsetMode, text, at, m_wordParts);
    const int result = addUnit(text.substr(at, length), "");
    if (result < 0) {
      if (rest) *rest = at;
      return result;
    }
    at += length;
  }
  return m_characterCounter;
}

// Bytes that form no character and line breaks inside a unit cannot be shown; they are
// dropped with one report, and the rest of the unit stays one unit.
std::string CTextLayer::cleanUnitText(const std::string& text, const char* report) const {
  std::string clean;
  bool dropped = false;
  for (std::size_t at = 0; at < text.size();) {
    const TTextCharacter character = textCharacterAt(m_charsetMode, text, at);
    const bool keep = character.valid && text[at] != '\n' && text[at] != '\r';
    if (keep) clean.append(text, at, character.length);
    dropped = dropped || !keep;
    at += character.length;
  }
  if (dropped) log(2, report);
  return clean;
}

int CTextLayer::addUnit(const std::string& text, const std::string& ruby) {
  if (text == "\n") {
    newLine(false);
    return m_characterCounter;
  }
  const int counterBefore = m_characterCounter;
  const bool pageWasEmpty = m_lines.size() == 1 && m_lines.back()->isBlank();
  const std::string base = cleanUnitText(text, "本文の改行と文字として読めないバイトは表示されません。");
  BlockPtr block =
      makeBlock(base, cleanUnitText(ruby, "ルビの改行と文字として読めないバイトは表示されません。"));
  if (block->width > m_property.width) {
    m_characterCounter = counterBefore;
    return UNIT_TOO_WIDE;
  }
  if (placeBlock(block)) {
    m_characterCounter = counterBefore;
    // A unit taller than an empty page would overflow on every new page as well.
    return pageWasEmpty ? UNIT_TOO_WIDE : TEXT_OVERFLOW;
  }
  updateIndents(*block, base);
  return m_characterCounter;
}

// --- Blocks ---------------------------------------------------------------------------

int CTextLayer::kinsokuFlags(const std::string& text) {
  int flags = 0;
  const TTextCharacter character = textCharacterAt(m_charsetMode, text, 0);
  if (character.valid && character.length == text.size()) {
    if (!m_skipKinsokuOnce) {
      if (m_headProhibited.count(text)) flags |= HEAD_PROHIBITED;
      if (m_tailProhibited.count(text)) flags |= TAIL_PROHIBITED;
    }
    const bool opener = std::any_of(m_indentPairs.begin(), m_indentPairs.end(),
                                    [&](const auto& pair) { return pair.first == text; });
    if (opener)
      flags |= INDENT_OPENER;
    else if (!m_closers.empty() && m_closers.back() == text)
      flags |= INDENT_CLOSER;
  }
  m_skipKinsokuOnce = false;
  return flags;
}

// A face that cannot be opened is reported once; the text goes on in the font the
// source had before, so that a misspelt face does not make the text vanish.
void CTextLayer::selectFont(const std::string& face, std::uint8_t size) {
  const CProperty& p = m_property;
  const std::uint8_t wanted = (p.has(CProperty::STYLE_BOLD) ? IGlyphSource::STYLE_BOLD : 0) |
                              (p.has(CProperty::STYLE_ITALIC) ? IGlyphSource::STYLE_ITALIC : 0) |
                              (p.has(CProperty::STYLE_UNDERLINE) ? IGlyphSource::STYLE_UNDERLINE : 0) |
                              (p.has(CProperty::STYLE_STRIKEOUT) ? IGlyphSource::STYLE_STRIKEOUT : 0);
  const bool differs =
      m_glyphs->getFace() != face || m_glyphs->getSize() != size || (m_glyphs->getStyle() & 0x0F) != wanted;
  if (differs &&
      m_glyphs->setFont(face, size, wanted & IGlyphSource::STYLE_BOLD, wanted & IGlyphSource::STYLE_ITALIC,
                        wanted & IGlyphSource::STYLE_UNDERLINE, wanted & IGlyphSource::STYLE_STRIKEOUT)) {
    const std::string key = face + "/" + std::to_string(size);
    if (key != m_failedFont) {
      std::vector<char> message(face.size() + 64);
      std::snprintf(message.data(), message.size(), kFontNotOpened, face.c_str(), static_cast<int>(size));
      log(2, message.data());
    }
    m_failedFont = key;
  }
  m_glyphs->setEffects(p.has(CProperty::STYLE_SHADOW), p.has(CProperty::STYLE_OUTLINE));
}

void CTextLayer::makeRow(COneBlock& block, const std::string& text, bool ruby) {
  const CProperty& p = m_property;
  if (m_glyphs) selectFont(ruby ? p.rubyface : p.face, ruby ? p.rubysize : p.size);
  const float kerning = ruby ? p.rubykerning : p.kerning;
  std::vector<CharPtr>& row = ruby ? block.ruby : block.base;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = textCharacterAt(m_charsetMode, text, at).length;
    const std::uint32_t code = textCharacterCode(m_charsetMode, text.data() + at, length);
    const TGlyphCell cell =
        m_glyphs ? m_glyphs->getChar(code, p.color, p.shadowcolor, p.outlinecolor) : TGlyphCell{};
    std::shared_ptr<CDisplayObject> sprite =
        cell.empty() || !m_sprites ? nullptr : m_sprites(cell, p.layermode);
    CharPtr character = makeCharacter(m_characterCounter++, code, cell.width() + kerning, cell, sprite, ruby);
    character->setAlpha(p.alpha);
    character->setXScale(p.xscale);
    character->setYScale(p.yscale);
    character->setRotate(p.rotate);
    row.push_back(std::move(character));
    at += length;
  }
}

CTextLayer::CharPtr CTextLayer::makeCharacter(int index, std::uint32_t code, float width, const TGlyphCell& cell,
                                              std::shared_ptr<CDisplayObject> sprite, bool) {
  return std::make_shared<COneChar>(index, code, width, cell, std::move(sprite));
}

namespace {

// Places a row from x = gap with gap between neighbours.
void spreadRow(const std::vector<CTextLayer::CharPtr>& row, float gap, float y) {
  float x = gap;
  for (const CTextLayer::CharPtr& character : row) {
    character->layoutX = x;
    character->layoutY = y;
    x += character->width() + gap;
  }
}

float rowWidth(const std::vector<CTextLayer::CharPtr>& row) {
  float width = 0;
  for (const CTextLayer::CharPtr& character : row) width += character->width();
  return width;
}

}  // namespace

// The shorter row is spread over the longer one with equal gaps at both ends and
// between its characters; the kerning after a row's last character does not count.
CTextLayer::BlockPtr CTextLayer::makeBlock(const std::string& text, const std::string& ruby) {
  const CProperty& p = m_property;
  auto block = std::make_shared<COneBlock>();
  block->kinsoku = kinsokuFlags(text);
  block->style = p.style;
  block->setAlpha(p.entirealpha);
  block->setXScale(p.entirexscale);
  block->setYScale(p.entireyscale);
  block->setRotate(p.entirerotate);
  if (p.size > 0 && !text.empty()) makeRow(*block, text, false);
  if (p.rubysize > 0 && !ruby.empty()) makeRow(*block, ruby, true);

  const float baseWidth = rowWidth(block->base), rubyWidth = rowWidth(block->ruby);
  const float w = block->base.empty() ? 0 : baseWidth - p.kerning;
  const float r = block->ruby.empty() ? 0 : rubyWidth - p.rubykerning;
  const float baseY = p.rubysize + p.spacetop + p.spacemiddle + (p.has(CProperty::STYLE_SHADOW) ? 1 : 0) +
                      (p.has(CProperty::STYLE_OUTLINE) ? 2 : 0);
  float baseGap = 0, rubyGap = 0;
  if (r > w) {
    block->width = rubyWidth;
    baseGap = (r - w) / static_cast<float>(block->base.size() + 1);
  } else {
    block->width = baseWidth;
    if (w > r) rubyGap = (w - r) / static_cast<float>(block->ruby.size() + 1);
  }
  spreadRow(block->base, baseGap, baseY);
  spreadRow(block->ruby, rubyGap, p.spacetop);
  block->height = p.rowHeight();
  return block;
}

CTextLayer::BlockPtr CTextLayer::makeSpacer(float width) const {
  auto spacer = std::make_shared<COneBlock>();
  spacer->width = width;
  return spacer;
}

// --- Placing --------------------------------------------------------------------------

bool CTextLayer::placeBlock(const BlockPtr& block) {
  if (m_placeDepth >= kMaxPlaceDepth) {
    log(1, kPlacementLoop);
    return true;
  }
  ++m_placeDepth;
  const bool overflow = placeBlockHere(block);
  --m_placeDepth;
  return overflow;
}

bool CTextLayer::placeBlockHere(const BlockPtr& block) {
  m_arranged = false;
  COneLine& line = *currentLine();
  if (line.width() + block->width > m_property.width) return placeOnNewLine(block);
  if (m_lineTop + block->height > m_property.height) return true;
  if ((block->kinsoku & HEAD_PROHIBITED) && m_lines.size() > 1 && line.isBlank()) {
    bool placed = false;
    const bool overflow = placeAtLineHead(block, placed);
    if (placed) return overflow;
  }
  m_movedBack = false;
  line.addBlock(block);
  return false;
}

// Blocks that may not end a line go down with the block that did not fit. When the
// new line does not fit on the page, everything is put back as it was, so the carried
// blocks (text of earlier units) are not lost with the overflow.
bool CTextLayer::placeOnNewLine(const BlockPtr& block) {
  const LinePtr previous = currentLine();
  std::vector<BlockPtr> carried;
  while (previous->blocks().size() >= 2 && (previous->blocks().back()->kinsoku & TAIL_PROHIBITED))
    carried.insert(carried.begin(), previous->removeLastBlock());
  const float topBefore = m_lineTop;
  const std::vector<float> indentsBefore = m_indents;
  const std::vector<std::string> closersBefore = m_closers;
  startLine();
  if (!m_indents.empty()) {
    if (m_property.width >= m_indents.back() + block->width)
      currentLine()->addBlock(makeSpacer(m_indents.back()));
    else
      closeIndent();
  }
  bool overflow = false;
  for (const BlockPtr& held : carried) overflow = overflow || placeBlock(held);
  if (!overflow) overflow = placeBlock(block);
  if (!overflow || carried.empty()) return overflow;
  while (m_lines.back() != previous) m_lines.pop_back();
  for (const BlockPtr& held : carried) previous->addBlock(held);
  m_lineTop = topBefore;
  m_indents = indentsBefore;
  m_closers = closersBefore;
  return true;
}

// A block that may not begin a line hangs at the end of the previous line, or takes
// the previous line's last block down with it.
bool CTextLayer::placeAtLineHead(const BlockPtr& block, bool& placed) {
  COneLine& previous = *m_lines[m_lines.size() - 2];
  if (m_property.hung && !m_movedBack && previous.width() > 0 && previous.width() <= m_property.width) {
    previous.addBlock(block);
    previous.align(m_property);
    placed = true;
    return false;
  }
  if (previous.blocks().size() < 2) return false;
  placed = true;
  m_movedBack = true;
  const BlockPtr moved = previous.removeLastBlock();
  if (placeBlock(moved)) {
    previous.addBlock(moved);
    return true;
  }
  previous.align(m_property);
  return placeBlock(block);
}

void CTextLayer::startLine() {
  COneLine& line = *currentLine();
  line.align(m_property);
  m_lineTop += line.height();
  m_lines.push_back(makeLine());
  m_arranged = false;
}

void CTextLayer::newLine(bool omitIfEmpty) {
  if (omitIfEmpty && currentLine()->isBlank()) return;
  m_skipKinsokuOnce = true;
  startLine();
  if (!m_indents.empty()) currentLine()->addBlock(makeSpacer(m_indents.back()));
}

void CTextLayer::closeIndent() {
  if (m_indents.empty()) return;
  m_indents.pop_back();
  m_closers.pop_back();
}

// An opener starts an indent at the width of its line (so later lines begin under the
// character after it) unless the line is already past the range or an indent is open
// and indents do not nest.
void CTextLayer::updateIndents(const COneBlock& block, const std::string& text) {
  if (block.kinsoku & INDENT_CLOSER) {
    closeIndent();
    return;
  }
  if (!(block.kinsoku & INDENT_OPENER) || block.base.empty()) return;
  const float lineWidth = currentLine()->width();
  if (m_indentRange != 0 && static_cast<float>(m_indentRange) < lineWidth) return;
  if (!m_indents.empty() && !m_indentNest) return;
  for (const auto& pair : m_indentPairs) {
    if (pair.first != text) continue;
    m_indents.push_back(lineWidth);
    m_closers.push_back(pair.second);
    return;
  }
}

// --- Click-wait glyph -----------------------------------------------------------------

void CTextLayer::attachGlyph(std::shared_ptr<CDisplayObject> glyph) {
  for (const LinePtr& line : m_lines)
    for (const BlockPtr& block : line->blocks()) block->detachGlyph();
  m_arranged = false;
  if (!glyph) return;
  COneLine& line = *currentLine();
  if (line.blocks().empty()) {
    // An empty block of the current style, so the glyph stands where text would.
    BlockPtr holder = makeSpacer(0);
    holder->height = m_property.rowHeight();
    holder->attachGlyph(std::move(glyph), 0, 0);
    line.addBlock(holder);
    return;
  }
  const float room = m_property.width - line.width();
  const bool after = m_property.hung ? room >= 0 : room >= glyph->getWidth();
  if (after) {
    const BlockPtr& last = line.blocks().back();
    last->attachGlyph(std::move(glyph), last->width, 0);
  } else {
    const BlockPtr& first = line.blocks().front();
    first->attachGlyph(std::move(glyph), 0, first->height);
  }
}

}  // namespace velmora
