// CTextLayer: the text of one message layer, laid out and drawn. Text arrives in pieces;
// each piece is cut into unbreakable units, each unit (with its ruby) becomes a block of
// character objects, blocks fill lines greedily under the Japanese line-breaking rules
// (characters that may not begin or end a line, hanging punctuation), with indentation,
// alignment and vertical writing, and newly shown or removed characters are animated by
// text tweens in the tween registry. The tree is layer -> lines -> blocks -> characters ->
// one sprite per character showing its glyph cell; positions are relative to the parent.
// Invariants: there is always at least one line and the last one is the current line;
// positions are recomputed lazily (arranged is cleared by every change that moves
// blocks, and the next update, draw or tween start arranges).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "display/CDisplayObject.h"
#include "display/CTweenRegistry.h"
#include "text/CFontProperty.h"
#include "text/IGlyphSource.h"
#include "text/TextCharacters.h"

namespace velmora {

class CTextLayer : public CDisplayObject {
 public:
  using CProperty = CFontProperty;
  // Lines, blocks and characters; a line also names its block type COneLine::COneBlock
  // and a block its character type COneBlock::COneChar.
  class COneLine;
  class COneBlock;
  class COneChar;
  using LinePtr = std::shared_ptr<COneLine>;
  using BlockPtr = std::shared_ptr<COneBlock>;
  using CharPtr = std::shared_ptr<COneChar>;

  // One text tween description (filled by the "scetween" tag).
  struct CTweenInfo : public ISerializable {
    enum Param : int { LEFT = 0, TOP, ALPHA, XSCALE, YSCALE, ROTATE, UNKNOWN };
    int param = UNKNOWN;
    bool entire = false;  // tween blocks instead of characters
    int ease = 0;         // EasingType
    float diff = 0;       // alpha 0-1, scales as factors
    int time = 0;         // ms
    int delay = 0;        // ms per step of the delay sequence
    bool randomdelay = false;
    int reserved = 0;
    int direction = 0;  // 0 appear: from value + diff to value; 1 disappear: value to value + diff

    void serialize(CSerializer& serializer) const override;
    void deserialize(CSerializer& serializer) override;
    bool operator==(const CTweenInfo& other) const;

   private:
    template <class Self, class Fields>
    static void describeFields(Self& self, Fields& fields);
  };
  using TweenList = std::vector<CTweenInfo>;

  // print and addUnit results besides the character count.
  enum : int { UNIT_TOO_WIDE = -1, TEXT_OVERFLOW = -2 };
  // Kinsoku flags of a block.
  enum : int { HEAD_PROHIBITED = 1, TAIL_PROHIBITED = 2, INDENT_OPENER = 4, INDENT_CLOSER = 8 };

  // Makes the sprite that shows a character's cell (an image layer in the engine).
  using SpriteFactory = std::function<std::shared_ptr<CDisplayObject>(const TGlyphCell& cell, int layerMode)>;
  // Receives problems with the text (level 1 error, 2 warning; UTF-8 message).
  using Logger = std::function<void(int level, const std::string& message)>;

  CTextLayer(std::shared_ptr<IGlyphSource> glyphs, SpriteFactory sprites,
             CTweenRegistry& tweens = CTweenRegistry::instance());
  ~CTextLayer() override;

  void setLogger(Logger logger) { m_logger = std::move(logger); }
  // Seeds the shuffles of random tween delays (tests use a fixed seed).
  void seedRandom(std::uint32_t seed) { m_random.seed(seed); }

  // The style of new text. After a change of the text area or the alignment, call
  // markUnarranged so the next arrange applies it.
  CProperty& property() { return m_property; }
  const CProperty& property() const { return m_property; }
  void markUnarranged() { m_arranged = false; }
  bool isArranged() const { return m_arranged; }

  // Widest line up to the current one, and the bottom of the current line.
  float getTextWidth() const;
  float getTextHeight() const;

  int getCharsetMode() const { return m_charsetMode; }
  // Also sets the glyph source's mode and returns both kinsoku sets to their defaults.
  void setCharsetMode(int charsetMode);
  // Non-empty sets replace the defaults of their side; an empty set restores them.
  void setProhibit(const TTextCharacterSet& head, const TTextCharacterSet& tail);
  void resetProhibit() { setProhibit({}, {}); }
  const TTextCharacterSet& headProhibited() const { return m_headProhibited; }
  const TTextCharacterSet& tailProhibited() const { return m_tailProhibited; }
  // Opener -> closer pairs; range 0 means an indent may open at any width.
  void setIndent(std::vector<std::pair<std::string, std::string>> pairs, int range, bool nest);
  void setWordParts(TTextCharacterSet parts) { m_wordParts = std::move(parts); }

  // Lays text out unit by unit. Returns the character counter, or UNIT_TOO_WIDE /
  // TEXT_OVERFLOW with *rest set to the byte offset of the unit that failed (nothing of
  // it is placed). Bytes that form no character are skipped and reported.
  int print(const std::string& text, std::size_t* rest = nullptr);
  // Places a made block at the end of the text, breaking the line when it does not fit;
  // true on overflow (below the text area), and the block is then not placed.
  virtual bool placeBlock(const BlockPtr& block);
  // One unbreakable unit with its ruby; "\n" starts a new line.
  int addUnit(const std::string& text, const std::string& ruby);
  void newLine(bool omitIfEmpty);
  // Puts the click-wait glyph after the end of the text (it is drawn with the block).
  void attachGlyph(std::shared_ptr<CDisplayObject> glyph);

  // Ends the page: the current lines go, through the removal tweens when there are any.
  virtual void clearPage(const TweenList& outTweens);
  void clearPage() { clearPage(TweenList{}); }
  // Starts tweens on the text; with continueFrom only on characters not yet tweened.
  void applyTweens(const TweenList& list, bool continueFrom);
  // Every running tween of the current text jumps to its end and is forgotten.
  void finishTweens();
  void finishTweensAndUnarrange();
  bool tweensDone() const;
  bool leavingTweensDone() const;
  // The removal tweens of the last page clear jump to their end.
  void finishLeavingTweens();

  // Recomputes every position (skipped while arranged).
  virtual void arrange();

  const std::vector<LinePtr>& lines() const { return m_lines; }
  const std::vector<LinePtr>& leavingLines() const { return m_leavingLines; }
  std::size_t currentLineIndex() const { return m_lines.size() - 1; }
  float currentLineTop() const { return m_lineTop; }
  int characterCount() const { return m_characterCounter; }
  int tweenStartIndex() const { return m_tweenStart; }

  // CDisplayObject
  std::uint32_t getDirty() const override;
  void clearConsumedDirty() override;
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

 protected:
  // Makes one character of a row (ruby: of the ruby row); subclasses make richer ones.
  virtual CharPtr makeCharacter(int index, std::uint32_t code, float width, const TGlyphCell& cell,
                                std::shared_ptr<CDisplayObject> sprite, bool ruby);

 private:
  class CTweenStarter;

  LinePtr& currentLine() { return m_lines.back(); }
  void log(int level, const std::string& message) const;
  void restoreDefaultProhibit(bool head, bool tail);
  std::shared_ptr<COneLine> makeLine() const;
  // A block of the unit, or null with nothing changed when it is wider than the area.
  BlockPtr makeBlock(const std::string& text, const std::string& ruby);
  std::string cleanUnitText(const std::string& text, const char* report) const;
  int kinsokuFlags(const std::string& text);
  void makeRow(COneBlock& block, const std::string& text, bool ruby);
  void selectFont(const std::string& face, std::uint8_t size);
  BlockPtr makeSpacer(float width) const;
  bool placeBlockHere(const BlockPtr& block);
  bool placeOnNewLine(const BlockPtr& block);
  bool placeAtLineHead(const BlockPtr& block, bool& placed);
  void startLine();
  void closeIndent();
  void updateIndents(const COneBlock& block, const std::string& text);
  void dropLeavingLines();
  void positionLines();
  void computeEntireAnchor();

  std::shared_ptr<IGlyphSource> m_glyphs;
  SpriteFactory m_sprites;
  CTweenRegistry& m_tweens;
  Logger m_logger;
  CProperty m_property;
  int m_charsetMode;
  TTextCharacterSet m_headProhibited;
  TTextCharacterSet m_tailProhibited;
  std::vector<std::pair<std::string, std::string>> m_indentPairs;
  int m_indentRange = 0;
  bool m_indentNest = false;
  TTextCharacterSet m_wordParts;
  std::vector<std::string> m_closers;
  std::vector<float> m_indents;
  std::vector<LinePtr> m_lines;
  float m_lineTop = 0;
  int m_characterCounter = 0;
  int m_tweenStart = 0;
  std::vector<LinePtr> m_leavingLines;
  std::vector<int> m_runningTweens;
  std::vector<int> m_leavingTweens;
  bool m_arranged = false;
  bool m_skipKinsokuOnce = false;
  bool m_movedBack = false;
  int m_placeDepth = 0;
  // The (face, size) last reported as failing, so a missing face is reported once.
  std::string m_failedFont;
  std::mt19937 m_random;
};

// A line: blocks in reading order standing on a common base line.
class CTextLayer::COneLine : public CDisplayObject {
 public:
  using COneBlock = CTextLayer::COneBlock;

  const std::vector<BlockPtr>& blocks() const { return m_blocks; }
  float width() const { return m_width; }
  // The height set by the last align (never 0), and the tallest block now in the line.
  float height() const { return m_height; }
  float contentHeight() const;
  int baseCount() const { return m_baseCount; }
  // Empty, or holding only an indent spacer.
  bool isBlank() const;

  void addBlock(BlockPtr block);
  BlockPtr removeLastBlock();
  // Block x positions by the alignment, the line height and each block's y on the base line.
  void align(const CFontProperty& property);

  std::uint32_t getDirty() const override;
  void clearConsumedDirty() override;
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

 private:
  std::vector<BlockPtr> m_blocks;
  float m_width = 0;
  float m_height = 0;
  int m_baseCount = 0;
};

// A unit of text with its ruby: base and ruby characters placed inside the block.
class CTextLayer::COneBlock : public CDisplayObject {
 public:
  using COneChar = CTextLayer::COneChar;

  std::vector<CharPtr> base;
  std::vector<CharPtr> ruby;
  float width = 0;
  float height = 0;
  float layoutX = 0;  // in the line, set by the line's alignment
  float layoutY = 0;
  float entirealpha = 1, entirexscale = 1, entireyscale = 1, entirerotate = 0;
  std::uint32_t style = 0;
  int kinsoku = 0;

  bool hasCharacters() const { return !base.empty() || !ruby.empty(); }
  // The counter value of its first and last character (-1 when it has none).
  int firstCharIndex() const;
  int lastCharIndex() const;
  const std::shared_ptr<CDisplayObject>& glyph() const { return m_glyph; }
  void attachGlyph(std::shared_ptr<CDisplayObject> glyph, float x, float y);
  void detachGlyph() { m_glyph.reset(); }
  // Applies the layout position and the anchor (the common pivot, in block coordinates).
  void applyProperties(float anchorX, float anchorY);

  std::uint32_t getDirty() const override;
  void clearConsumedDirty() override;
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

 private:
  std::shared_ptr<CDisplayObject> m_glyph;
};

// One character: its cell's sprite, scaled and rotated about the cell centre.
class CTextLayer::COneChar : public CDisplayObject {
 public:
  COneChar(int index, std::uint32_t code, float width, const TGlyphCell& cell,
           std::shared_ptr<CDisplayObject> sprite);

  int index() const { return m_index; }
  // The character code the glyph was asked for.
  std::uint32_t code() const { return m_code; }
  // Advance inside the block: cell width plus the kerning of its row.
  float width() const { return m_width; }
  float cellWidth() const { return m_cellWidth; }
  float cellHeight() const { return m_cellHeight; }
  const std::shared_ptr<CDisplayObject>& sprite() const { return m_sprite; }
  float layoutX = 0;  // in the block
  float layoutY = 0;
  void applyProperties();

  std::uint32_t getDirty() const override;
  void clearConsumedDirty() override;
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

 private:
  int m_index;
  std::uint32_t m_code;
  float m_width;
  float m_cellWidth;
  float m_cellHeight;
  std::shared_ptr<CDisplayObject> m_sprite;
};

// The nested types by shorter names, for the code that walks the tree.
using CTextLine = CTextLayer::COneLine;
using CTextBlock = CTextLayer::COneBlock;
using CTextChar = CTextLayer::COneChar;

}  // namespace velmora
