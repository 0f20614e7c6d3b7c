// The lines, blocks and characters of a CTextLayer: line bookkeeping and alignment,
// the arrange pass that turns layout positions into display positions and pivots, and
// the traversals that carry the update and draw passes down to the character sprites.
#include <algorithm>

#include "text/CTextLayer.h"

namespace velmora {

namespace {

// Each child's dirty bits are ORed into the caller's own bits, so a change to any character sprite
// or glyph shows up at the line and layer level as well.
template <class Children>
std::uint32_t dirtyOf(std::uint32_t own, const Children& children) {
  for (const auto& child : children) own |= child->getDirty();
  return own;
}

}  // namespace

// --- COneLine -------------------------------------------------------------------------

bool CTextLayer::COneLine::isBlank() const {
  // A line holding one block without characters (an indent spacer, or the empty holder for the
  // click-wait glyph) still counts as blank. This lets the head-prohibition check, newLine(true)
  // and the empty-page test in addUnit ignore it.
  return m_blocks.empty() || (m_blocks.size() == 1 && !m_blocks.front()->hasCharacters());
}

// Returns 0 for a line without blocks. align and getTextHeight then fall back to the row height.
float CTextLayer::COneLine::contentHeight() const {
  float tallest = 0;
  for (const BlockPtr& block : m_blocks) tallest = std::max(tallest, block->height);
  return tallest;
}

// The running width and base count are kept in step with the block list. removeLastBlock undoes
// both.
void CTextLayer::COneLine::addBlock(BlockPtr block) {
  m_width += block->width;
  m_baseCount += static_cast<int>(block->base.size());
  m_blocks.push_back(std::move(block));
}

// Returns null on an empty line. placeOnNewLine only removes while two or more blocks remain, so
// that case does not arise there.
CTextLayer::BlockPtr CTextLayer::COneLine::removeLastBlock() {
  if (m_blocks.empty()) return nullptr;
  BlockPtr block = std::move(m_blocks.back());
  m_blocks.pop_back();
  m_baseCount -= static_cast<int>(block->base.size());
  // Summing again avoids the drift of repeated float subtraction.
  m_width = 0;
  for (const BlockPtr& kept : m_blocks) m_width += kept->width;
  return block;
}

// A line longer than the area (a hung character) keeps its left or equalized start;
// equalizing only ever widens gaps, so characters never overlap.
void CTextLayer::COneLine::align(const CFontProperty& property) {
  // Slack is negative when a hung character has pushed the line past the area.
  const float slack = property.width - m_width;
  float x = 0, gap = 0;
  switch (property.align) {
    case CFontProperty::ALIGN_CENTER:
      x = slack / 2;
      break;
    case CFontProperty::ALIGN_RIGHT:
      x = slack;
      break;
    case CFontProperty::ALIGN_EQUALIZE:
      // Equalizing spreads the slack over the gaps between blocks. For example, with an area of
      // 100 and four blocks 70 wide in total, the gap is 30 / 3 = 10, so the last block ends
      // exactly at 100.
      if (m_blocks.size() >= 2 && slack > 0) gap = slack / static_cast<float>(m_blocks.size() - 1);
      break;
    default:
      break;
  }
  for (const BlockPtr& block : m_blocks) {
    block->layoutX = x;
    x += block->width + gap;
  }
  const float tallest = contentHeight();
  // Blocks are bottom-aligned. In a 24-tall line, a 16-tall block gets layoutY 8, so every block
  // stands on the same base line.
  m_height = tallest > 0 ? tallest : property.rowHeight();
  for (const BlockPtr& block : m_blocks) block->layoutY = m_height - block->height;
}

std::uint32_t CTextLayer::COneLine::getDirty() const {
  return dirtyOf(CDisplayObject::getDirty(), m_blocks);
}

void CTextLayer::COneLine::clearConsumedDirty() {
  CDisplayObject::clearConsumedDirty();
  for (const BlockPtr& block : m_blocks) block->clearConsumedDirty();
}

void CTextLayer::COneLine::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t) {
  for (const BlockPtr& block : m_blocks) block->updateTree(world, alpha);
}

void CTextLayer::COneLine::onDraw(const CMatrix2D& world, float alpha, std::uint32_t) {
  for (const BlockPtr& block : m_blocks) block->drawTree(world, alpha);
}

// --- COneBlock ------------------------------------------------------------------------

int CTextLayer::COneBlock::firstCharIndex() const {
  // The base row is made before the ruby row, so its counter values are lower. The first index
  // therefore comes from the base and the last from the ruby.
  if (!base.empty()) return base.front()->index();
  return ruby.empty() ? -1 : ruby.front()->index();
}

int CTextLayer::COneBlock::lastCharIndex() const {
  if (!ruby.empty()) return ruby.back()->index();
  return base.empty() ? -1 : base.back()->index();
}

// The glyph must not be null. The layer's attachGlyph returns before reaching here when it is
// given none.
void CTextLayer::COneBlock::attachGlyph(std::shared_ptr<CDisplayObject> glyph, float x, float y) {
  m_glyph = std::move(glyph);
  m_glyph->setX(x);
  m_glyph->setY(y);
}

// The anchor arrives already converted to block coordinates by arrange, so all blocks of the text
// turn about one shared point.
void CTextLayer::COneBlock::applyProperties(float anchorX, float anchorY) {
  setX(layoutX);
  setY(layoutY);
  setAnchorX(anchorX);
  setAnchorY(anchorY);
  for (const CharPtr& character : base) character->applyProperties();
  for (const CharPtr& character : ruby) character->applyProperties();
}

std::uint32_t CTextLayer::COneBlock::getDirty() const {
  // The attached click-wait glyph counts toward the block's dirtiness like its characters.
  std::uint32_t dirty = dirtyOf(dirtyOf(CDisplayObject::getDirty(), base), ruby);
  return m_glyph ? dirty | m_glyph->getDirty() : dirty;
}

void CTextLayer::COneBlock::clearConsumedDirty() {
  CDisplayObject::clearConsumedDirty();
  for (const CharPtr& character : base) character->clearConsumedDirty();
  for (const CharPtr& character : ruby) character->clearConsumedDirty();
  if (m_glyph) m_glyph->clearConsumedDirty();
}

// Ruby is visited before base, and the glyph comes last, so the glyph is drawn over the text.
void CTextLayer::COneBlock::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t) {
  for (const CharPtr& character : ruby) character->updateTree(world, alpha);
  for (const CharPtr& character : base) character->updateTree(world, alpha);
  if (m_glyph) m_glyph->updateTree(world, alpha);
}

void CTextLayer::COneBlock::onDraw(const CMatrix2D& world, float alpha, std::uint32_t) {
  for (const CharPtr& character : ruby) character->drawTree(world, alpha);
  for (const CharPtr& character : base) character->drawTree(world, alpha);
  if (m_glyph) m_glyph->drawTree(world, alpha);
}

// --- COneChar -------------------------------------------------------------------------

CTextLayer::COneChar::COneChar(int index, std::uint32_t code, float width, const TGlyphCell& cell,
                               std::shared_ptr<CDisplayObject> sprite)
    : m_index(index),
      m_code(code),
      m_width(width),
      m_cellWidth(cell.width()),
      m_cellHeight(cell.height()),
      m_sprite(std::move(sprite)) {}

// The anchor is put at the cell centre, so the scale and rotation set in makeRow act about the
// middle of the glyph. layoutX and layoutY come from spreadRow.
void CTextLayer::COneChar::applyProperties() {
  setX(layoutX);
  setY(layoutY);
  setAnchorX(m_cellWidth / 2);
  setAnchorY(m_cellHeight / 2);
}

std::uint32_t CTextLayer::COneChar::getDirty() const {
  const std::uint32_t own = CDisplayObject::getDirty();
  return m_sprite ? own | m_sprite->getDirty() : own;
}

void CTextLayer::COneChar::clearConsumedDirty() {
  CDisplayObject::clearConsumedDirty();
  if (m_sprite) m_sprite->clearConsumedDirty();
}

void CTextLayer::COneChar::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t) {
  if (m_sprite) m_sprite->updateTree(world, alpha);
}

void CTextLayer::COneChar::onDraw(const CMatrix2D& world, float alpha, std::uint32_t) {
  if (m_sprite) m_sprite->drawTree(world, alpha);
}

// --- Arrange --------------------------------------------------------------------------

void CTextLayer::positionLines() {
  // Lines are stacked downward from the text top. Each line's height is the one its last align
  // gave it.
  float y = m_property.top;
  for (const LinePtr& line : m_lines) {
    line->setX(m_property.left);
    line->setY(y);
    y += line->height();
  }
}

// The horizontal pivot is the middle of the widest line, wherever alignment puts that line. For
// example, with a width of 400, widest 300 and right alignment, the text spans 100 to 400, giving
// 400 - 150 = 250. The vertical pivot is half the total line height.
void CTextLayer::computeEntireAnchor() {
  const float widest = getTextWidth();
  float total = 0;
  for (const LinePtr& line : m_lines) total += line->height();
  CProperty& p = m_property;
  if (p.align == CProperty::ALIGN_LEFT)
    p.entireanchorx = widest / 2;
  else if (p.align == CProperty::ALIGN_RIGHT)
    p.entireanchorx = p.width - widest / 2;
  else
    p.entireanchorx = p.width / 2;
  p.entireanchory = total / 2;
}

// Every line turns about the text origin, so vertical writing (a quarter turn
// clockwise) makes columns that run from the origin leftwards; every block turns and
// scales about the common pivot, given in its own coordinates.
void CTextLayer::arrange() {
  // m_arranged is cleared by placing blocks, attaching the glyph and markUnarranged, so this pass
  // runs only after a change.
  if (m_arranged) return;
  // Finished lines were aligned by startLine; only the current line can be out of date here.
  if (!currentLine()->blocks().empty()) currentLine()->align(m_property);
  setVisible(m_property.visible);
  positionLines();
  if (m_property.anchorcenter) computeEntireAnchor();
  const float rotation = m_property.vertical ? 90.0f : 0.0f;
  for (const LinePtr& line : m_lines) {
    // lineTop is the line's offset below the text top. An anchorY of -lineTop puts every line's
    // pivot at the text origin, so a quarter turn swings each line about the same point.
    const float lineTop = line->getY() - m_property.top;
    line->setAnchorX(0);
    line->setAnchorY(-lineTop);
    line->setRotate(rotation);
    // The common pivot is shifted into block coordinates. For example, with entireanchorx 150 and
    // a block at layoutX 40, the block's anchor x is 110.
    for (const BlockPtr& block : line->blocks())
      block->applyProperties(m_property.entireanchorx - block->layoutX,
                             m_property.entireanchory - lineTop - block->layoutY);
  }
  m_arranged = true;
}

// --- Traversal ------------------------------------------------------------------------

std::uint32_t CTextLayer::getDirty() const {
  // An unarranged layer reports DIRTY_CONTENT, so pending layout alone is enough to get it updated
  // and drawn.
  std::uint32_t dirty = CDisplayObject::getDirty() | (m_arranged ? 0u : std::uint32_t(DIRTY_CONTENT));
  return dirtyOf(dirtyOf(dirty, m_leavingLines), m_lines);
}

void CTextLayer::clearConsumedDirty() {
  CDisplayObject::clearConsumedDirty();
  for (const LinePtr& line : m_leavingLines) line->clearConsumedDirty();
  for (const LinePtr& line : m_lines) line->clearConsumedDirty();
}

void CTextLayer::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t) {
  arrange();
  // Finished leaving lines are dropped before the remaining ones are updated.
  dropLeavingLines();
  for (const LinePtr& line : m_leavingLines) line->updateTree(world, alpha);
  for (const LinePtr& line : m_lines) line->updateTree(world, alpha);
}

void CTextLayer::onDraw(const CMatrix2D& world, float alpha, std::uint32_t) {
  arrange();
  // Leaving lines are drawn first, so the text of the new page appears over the text that is
  // going.
  for (const LinePtr& line : m_leavingLines) line->drawTree(world, alpha);
  for (const LinePtr& line : m_lines) line->drawTree(world, alpha);
}

}  // namespace velmora
