// The text tags over the message layers, the "text" wait source, the click-wait glyph
// and the saved form of the message layers.
#include "text/CTextTags.h"

#include "display/CVelmoraLayer.h"
#include "save/CSerializer.h"
#include "script/IScriptVariables.h"
#include "script/TagParameters.h"

namespace velmora {

namespace {

// Log format for checkGlyphLayers, taking the missing layer's name as its single %s argument.
const char* const kNoGlyphLayer = "クリック待ちグリフのレイヤー %s がありません。";
// Error text that readSave returns when a required field or a layer object cannot be read.
const char* const kSaveUnreadable = "メッセージレイヤーの記録が読み込めません。";

}  // namespace

CTextTags::CTextTags(IScriptHost& host, CStage& stage, std::shared_ptr<CFileFactory> files,
                     std::uint32_t randomSeed)
    : m_host(host), m_stage(stage), m_files(std::move(files)), m_randomSeed(randomSeed) {
  // The constructor relies on reset to build the layers and the text. On this first call m_layers
  // is still null, so no stage layers are detached.
  reset();
}

CTextTags::~CTextTags() = default;

void CTextTags::reset() {
  m_shownGlyph.clear();
  // On a later reset, each old layer's id is detached from the stage before the old set is
  // replaced.
  if (m_layers)
    for (const auto& entry : m_layers->layers()) m_stage.setMessageLayer(entry.first, nullptr);
  // The text is dropped before the layers are replaced because CMessageText is built over
  // *m_layers, as the reference passed below shows.
  m_text.reset();
  // The log lambda captures this host reference rather than this.
  IScriptHost& host = m_host;
  m_layers = std::make_unique<CMessageLayers>(
      m_stage, m_files, host.charset(),
      [&host](int level, const std::string& message) { host.log(level, "%s", message.c_str()); });
  m_text = std::make_unique<CMessageText>(*m_layers, host.charset(), m_randomSeed);
  // Text before any "chgmsg" goes to the unnamed layer.
  m_text->select("", -1);
  // Keeps the script variable in step with the unnamed layer just selected.
  host.variables().setString("s.current_message_layer", "");
}

CMessageText::TModes CTextTags::modes(bool replaying) const {
  CMessageText::TModes modes;
  modes.replaying = replaying;
  modes.skipping = m_host.skipping();
  modes.fastForward = m_host.debugSkipping();
  return modes;
}

// Inserted blocks run next, in their order, before anything already waiting to run.
void CTextTags::apply(const TTextTagResult& result, const CScriptBlock& block) {
  // A level above zero means the result carries a message to log against this block.
  if (result.level > 0) m_host.logBlock(result.level, block, result.format, result.argument.c_str());
  if (result.overflowed) m_host.variables().setInt("s.overflowed", 1);
  auto& injected = m_host.caret().injected;
  // Walking the inserts backwards while pushing each to the front keeps their order: inserts [A,
  // B] over a queue [X] give [A, B, X].
  for (auto it = result.insert.rbegin(); it != result.insert.rend(); ++it) injected.push_front(*it);
  if (result.currentChanged) m_host.variables().setString("s.current_message_layer", m_text->currentId());
}

void CTextTags::registerTags(const Register& add) {
  // The accessor reads m_text at call time, so handlers registered once keep reaching the new text
  // after reset replaces it.
  auto text = [this]() -> CMessageText& { return *m_text; };
  add("print", [this, text](CScriptBlock& b, bool r) { apply(text().print(b, modes(r)), b); });
  add("rt", [this, text](CScriptBlock& b, bool r) { text().newLine(b, modes(r)); });
  add("rp", [this](CScriptBlock& b, bool r) { endPage(b, r); });
  add("@", [this](CScriptBlock&, bool) { clickWait(); });
  add("scein", [this, text](CScriptBlock& b, bool r) { text().startShowTweens(true, b, modes(r)); });
  add("sceout", [this, text](CScriptBlock& b, bool r) { text().startShowTweens(false, b, modes(r)); });
  add("fontdefault", [text](CScriptBlock& b, bool) { text().fontDefault(b); });
  add("fontinit", [this, text](CScriptBlock& b, bool r) { text().fontInit(b, modes(r)); });
  add("font", [this, text](CScriptBlock& b, bool r) { text().font(b, modes(r)); });
  add("/font", [this, text](CScriptBlock& b, bool r) { apply(text().closeFont(b, modes(r)), b); });
  add("scetween", [this, text](CScriptBlock& b, bool) {
    // When textTween returns false, the block goes to the backlog sink, if one is set.
    if (!text().textTween(b) && m_backlogTweenSink) m_backlogTweenSink(b);
  });
  add("prohibit", [this, text](CScriptBlock& b, bool r) { text().prohibit(b, modes(r)); });
  add("indent", [this, text](CScriptBlock& b, bool r) { text().indent(b, modes(r)); });
  add("wordparts", [this, text](CScriptBlock& b, bool r) { text().wordParts(b, modes(r)); });
  add("ruby", [this, text](CScriptBlock& b, bool r) { apply(text().ruby(b, modes(r)), b); });
  add("/ruby", [this, text](CScriptBlock& b, bool r) { apply(text().closeRuby(b, modes(r)), b); });
  add("chgmsg", [this, text](CScriptBlock& b, bool) { apply(text().changeLayer(b), b); });
  add("/chgmsg", [this, text](CScriptBlock& b, bool) { apply(text().restoreLayer(), b); });
  add("glyph", [this, text](CScriptBlock& b, bool) {
    text().glyph(b);
    // The settings are stored first; a layer name that cannot be found is only logged.
    checkGlyphLayers(b);
  });
}

void CTextTags::endPage(const CScriptBlock& block, bool replaying) {
  CMessageLayer* layer = m_text->current();
  TRect<float> bounds;
  // The bounds are taken before m_text->endPage runs, so they describe the page as it was. With no
  // current layer they stay default-built.
  if (layer) {
    const CTextLayer& text = layer->text();
    const float left = text.property().left, top = text.property().top;
    bounds = TRect<float>(left, top, text.getTextWidth(), text.getTextHeight());
  }
  std::unique_ptr<CMessageLayer::CPage> page = m_text->endPage(modes(replaying));
  // The page goes out only when endPage returned one and a layer and a sink both exist.
  if (page && layer && m_pageSink) m_pageSink(std::move(*page), bounds, block, *layer);
}

// "@": the new text starts its appearance tweens and the script waits for a click.
// When nothing is left to animate the glyph shows in this frame already.
void CTextTags::clickWait() {
  m_text->startInTweens(modes(false));
  m_host.setStatus(IScriptHost::STATUS_CLICK_WAIT);
  // Runs one glyph check now, so when tweensDone already holds, the glyph appears in this frame.
  update(0);
}

// --- The click-wait glyph --------------------------------------------------------------

std::shared_ptr<CLayerSet> CTextTags::glyphLayer(const std::string& name) const {
  // An empty name or a missing stage root gives null without searching.
  if (name.empty() || !m_stage.getRoot()) return nullptr;
  return m_stage.getRoot()->findLayer(name);
}

void CTextTags::checkGlyphLayers(const CScriptBlock& block) {
  // Each parameter is checked on its own and logged only when it was given and names no layer.
  for (const char* parameter : {"layer", "rplayer"})
    if (block.has(parameter) && !glyphLayer(block.get(parameter)))
      m_host.logBlock(2, block, kNoGlyphLayer, block.get(parameter).c_str());
}

// Shown while a click wait holds complete text; hidden once the wait is over.
void CTextTags::update(std::uint32_t) {
  CMessageLayer* layer = m_text->current();
  // Any status other than a click wait hides the glyph.
  const bool waiting = m_host.status() == IScriptHost::STATUS_CLICK_WAIT;
  if (!waiting) {
    hideGlyph();
    return;
  }
  // Shows at most once per wait: only while no glyph is recorded, no other wait is pending and the
  // current text's tweens are done.
  if (m_shownGlyph.empty() && layer && m_host.caret().waits.empty() && layer->text().tweensDone())
    showGlyph();
}

void CTextTags::showGlyph() {
  CMessageLayer& layer = *m_text->current();
  const CMessageLayer::CGlyphInfo& info = layer.glyph();
  const auto& injected = m_host.caret().injected;
  // Inserted blocks run first, so the front of injected decides. Only when it is empty is the
  // next-block callback asked whether "rp" comes next.
  const bool pageEnd = (!injected.empty() && injected.front().name() == "rp") ||
                       (injected.empty() && m_nextBlockName && m_nextBlockName() == "rp");
  const bool enabled = pageEnd ? info.pageEnabled : info.lineEnabled;
  const std::string& name = pageEnd ? info.pageLayer : info.lineLayer;
  const TPoint<int>& offset = pageEnd ? info.pagePosition : info.linePosition;
  std::shared_ptr<CLayerSet> glyph = enabled ? glyphLayer(name) : nullptr;
  // When the glyph is disabled or its layer is missing, m_shownGlyph stays empty, so update tries
  // again on later frames.
  if (!glyph) return;
  TPoint<float> at(float(offset.x), float(offset.y));
  // With homing the offset is relative to the text end; otherwise it is taken as is.
  if (info.homing) {
    const TPoint<float> end = textEnd(layer.text());
    at = TPoint<float>(at.x + end.x, at.y + end.y);
  }
  glyph->setX(at.x);
  glyph->setY(at.y);
  glyph->setVisible(true);
  // The name is remembered so hideGlyph hides this same layer even if the glyph settings change
  // meanwhile.
  m_shownGlyph = name;
}

// Where the next character would go, in game pixels: the end of the current line
// (vertical lines are horizontal lines turned a quarter clockwise about the origin).
TPoint<float> CTextTags::textEnd(const CTextLayer& text) const {
  const CFontProperty& p = text.property();
  const CTextLayer::COneLine& line = *text.lines().back();
  const float top = text.currentLineTop();
  // Example: getX 0, left 100, line top 30, line height 20, width 50 gives x = 100 - 30 - 20 = 50
  // and y = getY + top + 50.
  if (p.vertical) return {text.getX() + p.left - top - line.height(), text.getY() + p.top + line.width()};
  return {text.getX() + p.left + line.width(), text.getY() + p.top + top};
}

void CTextTags::hideGlyph() {
  if (m_shownGlyph.empty()) return;
  // The name is cleared even when the layer is no longer found.
  if (std::shared_ptr<CLayerSet> glyph = glyphLayer(m_shownGlyph)) glyph->setVisible(false);
  m_shownGlyph.clear();
}

// --- Waits ------------------------------------------------------------------------------

bool CTextTags::stillWaiting(const std::string& target) {
  CMessageLayer* layer = m_text->current();
  if (!layer) return false;
  // "second" waits on the removal tweens of the last page clear; any other target waits on the
  // current text's tweens. With no current layer there is nothing to wait for.
  return target == "second" ? !layer->text().leavingTweensDone() : !layer->text().tweensDone();
}

void CTextTags::skip(const std::string& target) {
  CMessageLayer* layer = m_text->current();
  if (!layer) return;
  // Finishes the same set that stillWaiting checks for this target.
  if (target == "second")
    layer->text().finishLeavingTweens();
  else
    layer->text().finishTweens();
}

// --- The var tag ------------------------------------------------------------------------

bool CTextTags::answerMessageState(const std::string& function, const CScriptBlock& block) {
  IScriptVariables& variables = m_host.variables();
  const std::string& name = block.get("name");
  // Returns false once a variable is set; returns true for other functions or when no layer is
  // found, leaving the variables untouched.
  if (function == "get_message_layer_width" || function == "get_message_layer_height") {
    CMessageLayer* layer = m_text->current();
    if (!layer) return true;
    const float extent =
        function == "get_message_layer_width" ? layer->text().getTextWidth() : layer->text().getTextHeight();
    // Truncated toward zero, so a width of 123.7 is stored as 123.
    variables.setInt(name, static_cast<int>(extent));
    return false;
  }
  if (function != "get_message_tags") return true;
  // Looks up the layer named by the block's "id", not the current one.
  CMessageLayer* layer = m_text->find(block.get("id"));
  if (!layer) return true;
  const std::vector<std::string> tags = layer->pageTags(tagparam::givenAndOn(block, "allfont"));
  // Two tags give name.0, name.1 and name.size = 2.
  for (std::size_t i = 0; i < tags.size(); ++i) variables.setString(name + "." + std::to_string(i), tags[i]);
  variables.setInt(name + ".size", static_cast<int>(tags.size()));
  return false;
}

// --- Saving -----------------------------------------------------------------------------

namespace {

void writeGlyph(CSerializer& out, const CMessageLayer::CGlyphInfo& glyph) {
  // Field numbers must match readGlyph. Positions are written as 32-bit integers.
  out.field(1), out.put(glyph.homing);
  out.field(2), out.put(glyph.lineEnabled);
  out.field(3), out.put(glyph.pageEnabled);
  out.field(4), out.put(glyph.lineLayer);
  out.field(5), out.put(glyph.pageLayer);
  out.field(6), out.put(std::int32_t(glyph.linePosition.x));
  out.field(7), out.put(std::int32_t(glyph.linePosition.y));
  out.field(8), out.put(std::int32_t(glyph.pagePosition.x));
  out.field(9), out.put(std::int32_t(glyph.pagePosition.y));
}

// Missing fields keep their defaults.
void readGlyph(CSerializer& in, CMessageLayer::CGlyphInfo& glyph) {
  // select and get return true on failure, which is why each read runs only when select returned
  // false.
  std::int32_t x = 0, y = 0;
  if (!in.select(1)) in.get(glyph.homing);
  if (!in.select(2)) in.get(glyph.lineEnabled);
  if (!in.select(3)) in.get(glyph.pageEnabled);
  if (!in.select(4)) in.get(glyph.lineLayer);
  if (!in.select(5)) in.get(glyph.pageLayer);
  // The && chain stops at the first failure, so the position is assigned only when both
  // coordinates were read. A partial pair keeps the default.
  if (!in.select(6) && !in.get(x) && !in.select(7) && !in.get(y)) glyph.linePosition = {x, y};
  if (!in.select(8) && !in.get(x) && !in.select(9) && !in.get(y)) glyph.pagePosition = {x, y};
}

}  // namespace

// Fields: 1 current id, 2 the "chgmsg" stack, 3 the default font, 4 the layer count,
// then one object per layer from 5: 1 id, 2 layered, 3 the layer's record and
// settings, 4 its glyph settings.
void CTextTags::writeSave(CSerializer& out) const {
  // Field numbers here must match those read by readSave.
  out.field(1), out.put(m_text->currentId());
  out.field(2), out.put(m_text->layerStack());
  out.field(3), out.put(static_cast<const ISerializable&>(m_text->defaultFont()));
  out.field(4), out.put(static_cast<std::uint32_t>(m_text->layers().size()));
  std::uint32_t field = 5;
  for (const auto& [id, entry] : m_text->layers()) {
    // field(n, true) opens a nested object that endObject closes. Layers take consecutive numbers
    // from 5, and field 4 tells the reader how many to expect.
    out.field(field++, true);
    out.field(1), out.put(id);
    out.field(2), out.put(entry.layered);
    out.field(3), out.put(static_cast<const ISerializable&>(*entry.layer));
    // The glyph object nests inside the layer object and is closed first.
    out.field(4, true);
    writeGlyph(out, entry.layer->glyph());
    out.endObject();
    out.endObject();
  }
}

// The registry is rebuilt from nothing; each layer's page is rebuilt by replaying its
// record as a load replays blocks (nothing is recorded twice).
bool CTextTags::readSave(CSerializer& in, std::uint32_t, std::string& error) {
  std::string currentId;
  std::vector<std::string> stack;
  std::uint32_t count = 0;
  // Fields 1, 2 and 4 are required. When one fails, reset has not yet run, so the current state is
  // kept.
  if (in.select(1) || in.get(currentId) || in.select(2) || in.get(stack) || in.select(4) || in.get(count)) {
    error = kSaveUnreadable;
    return true;
  }
  reset();
  // Field 3 is optional; without it the default font stays as reset left it.
  if (!in.select(3)) in.get(static_cast<ISerializable&>(m_text->defaultFont()));
  for (std::uint32_t i = 0; i < count; ++i) {
    // A missing layer object is an error.
    if (in.select(5 + i, true)) {
      error = kSaveUnreadable;
      return true;
    }
    std::string id;
    bool layered = false;
    // Id and layered are required. A bad layer still closes its object before the error returns,
    // so the reader stays balanced.
    const bool bad = in.select(1) || in.get(id) || in.select(2) || in.get(layered);
    if (!bad) {
      CMessageLayer& layer = m_text->select(id, layered ? 1 : 0);
      if (!in.select(3)) in.get(static_cast<ISerializable&>(layer));
      if (!in.select(4, true)) {
        readGlyph(in, layer.glyph());
        in.endObject();
      }
      // Each layer is rebuilt right after its record and glyph settings are read.
      rebuild(layer);
    }
    in.endObject();
    if (bad) {
      error = kSaveUnreadable;
      return true;
    }
  }
  // The saved current layer is selected again after all layers have been rebuilt.
  m_text->select(currentId, -1);
  m_text->setLayerStack(std::move(stack));
  m_host.variables().setString("s.current_message_layer", currentId);
  return false;
}

void CTextTags::rebuild(CMessageLayer& layer) {
  layer.restorePageStart();
  // Each recorded block runs with replaying set; then finishTweens makes the rebuilt page show its
  // final state at once.
  for (CScriptBlock block : layer.pageRecord()) m_host.executeTag(block, true);
  layer.text().finishTweens();
}

}  // namespace velmora
