// The work of the text tags on the message layers: printing with overflow onto new
// pages, fonts, ruby, line-breaking settings, text tweens and layer changes.
#include "text/CMessageText.h"

#include <cstdlib>

#include "core/TagValues.h"
#include "script/TagParameters.h"
#include "text/TextTagParameters.h"

namespace velmora {

namespace {

// Report formats. A %s takes the report's argument.
const char* const kTooWide = "このシナリオブロックは単体で一行に収まらないため無視されます。(%s)";
const char* const kOverflow = "メッセージレイヤーがあふれました。(%s)";
const char* const kNoFontPair = "対になるfontタグが見つかりません。";
const char* const kNestedRuby = "rubyタグは二重にできません。";
const char* const kNoRubyPair = "対になるrubyタグが見つかりません。";
const char* const kLayerChanged = "メッセージレイヤーが %s に変更されました。";
const char* const kNoLayerPair = "対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは %s です。";

// The level is passed through as given: these tags use 1, 2 and 3.
TTextTagResult report(int level, const char* format, std::string argument = {}) {
  TTextTagResult result;
  result.level = level;
  result.format = format;
  result.argument = std::move(argument);
  return result;
}

}  // namespace

// The default font starts from the charset mode. The seeded generator makes the random ids of
// "chgmsg" repeat from the same seed.
CMessageText::CMessageText(IMessageLayerHost& host, int charsetMode, std::uint32_t randomSeed)
    : m_host(host), m_charsetMode(charsetMode), m_defaultFont(charsetMode), m_random(randomSeed) {}

CMessageLayer* CMessageText::find(const std::string& id) {
  const auto found = m_layers.find(id);
  return found == m_layers.end() ? nullptr : found->second.layer.get();
}

CMessageLayer* CMessageText::current() {
  return find(m_currentId);
}

// Text before any "chgmsg" goes to the unnamed message layer, which the engine makes
// at boot; should it be missing it is made here, so no text is ever dropped.
CMessageLayer& CMessageText::currentLayer() {
  if (CMessageLayer* layer = current()) return *layer;
  return select(m_currentId, -1);
}

// layered is -1 to keep the current state, 0 for unlayered and 1 for layered.
CMessageLayer& CMessageText::select(const std::string& id, int layered) {
  auto found = m_layers.find(id);
  if (found == m_layers.end()) {
    CEntry entry;
    entry.layer = std::make_unique<CMessageLayer>(m_host.createTextLayer(id));
    found = m_layers.emplace(id, std::move(entry)).first;
    // A new layer is created unlayered by the host and only then moved into the layer tree.
    if (layered == 1) m_host.setLayered(id, true);
    found->second.layered = layered == 1;
  } else if (layered != -1) {
    // A layered layer is always unlayered first, so a change from layered to layered builds a
    // fresh tree node.
    if (found->second.layered) m_host.setLayered(id, false);
    if (layered == 1) m_host.setLayered(id, true);
    found->second.layered = layered == 1;
  }
  m_currentId = id;
  // After the first selection this has no effect, so reselecting keeps the layer's fonts.
  found->second.layer->ensureFonts(m_defaultFont);
  return *found->second.layer;
}

void CMessageText::record(const CScriptBlock& block, const TModes& modes) {
  // While replaying a load the blocks are already in the record and are not added a second time.
  if (!modes.replaying) currentLayer().record(block);
}

// --- Text -----------------------------------------------------------------------------

// What was placed before a failure is recorded too, so a load rebuilds it.
TTextTagResult CMessageText::print(const CScriptBlock& block, const TModes& modes) {
  const std::string& data = block.get("data");
  // In ruby mode the text only gathers into the base; nothing is placed until "/ruby".
  if (m_rubyMode) {
    m_rubyBase += data;
    record(block, modes);
    return {};
  }
  // Fast forward neither places nor records the text.
  if (modes.fastForward) return {};
  std::size_t rest = 0;
  const int result = currentLayer().text().print(data, &rest);
  if (result >= 0) {
    record(block, modes);
    return {};
  }
  if (rest > 0) {
    CScriptBlock placed = block;
    // rest counts the part already placed. For data "abcdef" with rest 4, "abcd" is recorded and
    // the retry carries "ef".
    placed.set("data", data.substr(0, rest));
    record(placed, modes);
  }
  CScriptBlock retry = block;
  retry.set("data", data.substr(rest));
  return placeFailed(result, data.substr(rest), retry);
}

// A unit that fits no line is dropped with the rest of its text; an overflow waits for
// a click, starts a new page and tries again there.
TTextTagResult CMessageText::placeFailed(int result, const std::string& rest, const CScriptBlock& retry) {
  if (result == CTextLayer::UNIT_TOO_WIDE) return report(2, kTooWide, rest);
  TTextTagResult outcome = report(2, kOverflow, rest);
  outcome.overflowed = true;
  // The blocks to insert are given in this order, with the retry of the unplaced text last.
  outcome.insert = {CScriptBlock("@"), CScriptBlock("rp"), retry};
  return outcome;
}

void CMessageText::newLine(const CScriptBlock& block, const TModes& modes) {
  currentLayer().text().newLine(tagparam::givenAndOn(block, "omitblankline"));
  record(block, modes);
}

std::unique_ptr<CMessageLayer::CPage> CMessageText::endPage(const TModes& modes) {
  CMessageLayer& layer = currentLayer();
  std::unique_ptr<CMessageLayer::CPage> page;
  // No page is handed out while replaying, and the caller gets null.
  if (!modes.replaying) page = std::make_unique<CMessageLayer::CPage>(layer.endPage());
  const bool quiet = modes.skipping || modes.fastForward;
  // Skipping and fast forward clear the page with no out tweens.
  layer.text().clearPage(quiet ? CTextLayer::TweenList{} : layer.tweens(CMessageLayer::TWEENS_OUT));
  return page;
}

void CMessageText::startInTweens(const TModes& modes) {
  CMessageLayer& layer = currentLayer();
  const bool quiet = modes.skipping || modes.fastForward;
  layer.text().applyTweens(quiet ? CTextLayer::TweenList{} : layer.tweens(CMessageLayer::TWEENS_IN), true);
}

void CMessageText::startShowTweens(bool show, const CScriptBlock& block, const TModes& modes) {
  CMessageLayer& layer = currentLayer();
  // Running tweens are finished first, so the show or hide tweens start from their end state.
  layer.text().finishTweens();
  layer.text().applyTweens(layer.tweens(show ? CMessageLayer::TWEENS_SHOW : CMessageLayer::TWEENS_HIDE),
                           false);
  record(block, modes);
}

// --- Fonts ----------------------------------------------------------------------------

void CMessageText::fontDefault(const CScriptBlock& block) {
  // Only the default changes, which is used by later "fontinit" tags and new layers. It is not
  // recorded.
  applyFontParameters(m_defaultFont, block.parameters());
}

void CMessageText::fontInit(const CScriptBlock& block, const TModes& modes) {
  currentLayer().resetFonts(m_defaultFont);
  record(block, modes);
}

void CMessageText::font(const CScriptBlock& block, const TModes& modes) {
  // The tag stacks unless stack is "0".
  currentLayer().applyFont(block.parameters(), block.get("stack") != "0");
  record(block, modes);
}

TTextTagResult CMessageText::closeFont(const CScriptBlock& block, const TModes& modes) {
  // Recorded before the pop, so an unpaired "/font" is replayed with the same warning.
  record(block, modes);
  if (!currentLayer().popFont()) return report(3, kNoFontPair);
  return {};
}

bool CMessageText::textTween(const CScriptBlock& block) {
  static const char* const kKinds[] = {"in", "out", "show", "hide"};
  const std::string& type = block.get("type");
  int kind = -1;
  for (int i = 0; i < CMessageLayer::TWEEN_KIND_COUNT; ++i)
    if (type == kKinds[i]) kind = i;
  // Unknown types are rejected, except those starting "backlog_", which are accepted and ignored.
  if (kind < 0) return type.compare(0, 8, "backlog_") != 0;
  CTextLayer::TweenList& list = currentLayer().tweens(static_cast<CMessageLayer::TweenKind>(kind));
  const std::string& mode = block.get("mode");
  // Modes other than "init" and "add" leave the list unchanged.
  if (mode == "init") list.clear();
  if (mode == "add") list.push_back(readTextTween(block.parameters()));
  return true;
}

// --- Line-breaking settings -----------------------------------------------------------

void CMessageText::prohibit(const CScriptBlock& block, const TModes& modes) {
  currentLayer().applyProhibit(block);
  record(block, modes);
}

void CMessageText::indent(const CScriptBlock& block, const TModes& modes) {
  currentLayer().applyIndent(block);
  record(block, modes);
}

void CMessageText::wordParts(const CScriptBlock& block, const TModes& modes) {
  currentLayer().applyWordParts(block);
  record(block, modes);
}

// --- Ruby -----------------------------------------------------------------------------

TTextTagResult CMessageText::ruby(const CScriptBlock& block, const TModes& modes) {
  // A nested "ruby" leaves the open ruby, its base and its text unchanged.
  if (m_rubyMode) return report(1, kNestedRuby);
  m_rubyMode = true;
  m_rubyBase.clear();
  m_rubyText = block.get("text");
  record(block, modes);
  return {};
}

// The whole base is one unit. On overflow ruby mode stays on, so the retried "/ruby"
// on the new page places the same unit.
TTextTagResult CMessageText::closeRuby(const CScriptBlock& block, const TModes& modes) {
  if (!m_rubyMode) return report(1, kNoRubyPair);
  const int result = currentLayer().text().addUnit(m_rubyBase, m_rubyText);
  // The block is recorded only once the unit is placed, so the retried "/ruby" is not recorded
  // twice.
  if (result == CTextLayer::TEXT_OVERFLOW) return placeFailed(result, m_rubyBase, block);
  m_rubyMode = false;
  // A base too wide for any line ends ruby mode and is dropped.
  if (result == CTextLayer::UNIT_TOO_WIDE) return placeFailed(result, m_rubyBase, block);
  record(block, modes);
  return {};
}

// --- Layers ---------------------------------------------------------------------------

TTextTagResult CMessageText::changeLayer(const CScriptBlock& block) {
  // The previous id is pushed unless stack is "0", for "rchgmsg" to return to.
  if (block.get("stack") != "0") m_stack.push_back(m_currentId);
  const std::string id = block.has("id")
                             ? block.get("id")
                             : std::to_string(std::uniform_int_distribution<int>(0, 65535)(m_random));
  const int layered = !block.has("layered") ? -1 : block.get("layered") == "0" ? 0 : 1;
  select(id, layered);
  TTextTagResult result = report(3, kLayerChanged, id);
  result.currentChanged = true;
  return result;
}

TTextTagResult CMessageText::restoreLayer() {
  // With an empty stack the current layer stays, and it is named in the report.
  if (m_stack.empty()) return report(3, kNoLayerPair, m_currentId);
  const std::string id = m_stack.back();
  m_stack.pop_back();
  // Returning never changes whether the layer is layered.
  select(id, -1);
  TTextTagResult result = report(3, kLayerChanged, id);
  result.currentChanged = true;
  return result;
}

// "rplayer" absent: the page-wait glyph is the line-wait glyph.
void CMessageText::glyph(const CScriptBlock& block) {
  CMessageLayer::CGlyphInfo& glyph = currentLayer().glyph();
  auto number = [&block](const char* name, int fallback) {
    return block.has(name) ? tagvalue::integer(block.get(name)) : fallback;
  };
  if (block.has("layer")) {
    glyph.lineEnabled = true;
    glyph.lineLayer = block.get("layer");
  }
  // A missing left or top keeps the previous coordinate.
  glyph.linePosition = {number("left", glyph.linePosition.x), number("top", glyph.linePosition.y)};
  if (block.has("rplayer")) {
    glyph.pageEnabled = true;
    glyph.pageLayer = block.get("rplayer");
    glyph.pagePosition = {number("rpleft", glyph.pagePosition.x), number("rptop", glyph.pagePosition.y)};
  } else {
    // Without "rplayer" the page-wait settings are copied from the line-wait ones just set.
    glyph.pageEnabled = glyph.lineEnabled;
    glyph.pageLayer = glyph.lineLayer;
    glyph.pagePosition = glyph.linePosition;
  }
  // homing changes only when it is given.
  if (block.has("homing")) glyph.homing = block.get("homing") != "0";
}

}  // namespace velmora
