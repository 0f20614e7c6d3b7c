// The backlog and link tags, the backlog status and the backlog's save chunk.
#include "text/CBacklogTags.h"

#include <cstdlib>

#include "save/CSerializer.h"
#include "script/IScriptVariables.h"
#include "script/TagParameters.h"
#include "text/CLinkableTextLayer.h"
#include "text/TextTagParameters.h"

namespace velmora {

namespace {

// Log text for a link tag that has no file, label or handler; it is logged at level 2 only when
// the tag runs live, never on a replay.
const char* const kLinkWithoutTarget = "linkタグに飛び先がありません。クリックしても何も起きません。";
const char* const kNoLinkPair = "対になるlinkタグが見つかりません。";
const char* const kBacklogUnreadable = "バックログの記録が読み込めません。";

// Key roles of the backlog status (the key configuration's numbering).
constexpr int kRoleCloseBacklog = 6;
// stepBacklog checks role 7 before role 8, so a frame that decides both steps older first and then
// newer.
constexpr int kRoleOlderPage = 7;
constexpr int kRoleNewerPage = 8;

// Present with a value other than "0" (an empty value counts as false).
bool writeFlag(const CScriptBlock& block, const char* name) {
  // Worked cases: mode="1" gives true, while mode="0", mode="" and no mode all give false, so a
  // bare "writebacklog" turns writing off.
  return block.has(name) && !block.get(name).empty() && block.get(name) != "0";
}

}  // namespace

CBacklogTags::CBacklogTags(IScriptHost& host, CTextTags& text, THooks hooks)
    : m_host(host), m_text(text), m_hooks(std::move(hooks)) {
  m_backlog.setVoicePlayer(m_hooks.playVoice);
  // Both sinks capture this, so this object must outlive the text tags' use of them.
  m_text.setBacklogTweenSink([this](const CScriptBlock& block) { backlogTween(block); });
  m_text.setPageSink([this](CMessageLayer::CPage page, const TRect<float>& bounds, const CScriptBlock& rp,
                            CMessageLayer&) { takePage(std::move(page), bounds, rp); });
}

void CBacklogTags::registerTags(const Register& add) {
  add("backloglayer", [this](CScriptBlock& b, bool) { backlogLayer(b); });
  add("writebacklog", [this](CScriptBlock& b, bool) { m_write = writeFlag(b, "mode"); });
  add("link", [this](CScriptBlock& b, bool r) { link(b, r); });
  add("/link", [this](CScriptBlock& b, bool r) {
    CLinkableTextLayer* text = currentText();
    // The missing pair is logged only when a layer exists, has no open link and the tag runs live;
    // endLink still runs either way.
    if (text && !text->linkOpen() && !r) m_host.logBlock(3, b, kNoLinkPair);
    linkTag(b, r, &CLinkableTextLayer::endLink);
  });
  // linkreset, linkenable and linkdisable pass replaying=true, so they are never written into the
  // page record.
  const auto enable = [this](CScriptBlock& b, bool) { linkTag(b, true, &CLinkableTextLayer::enableLinks); };
  add("linkreset", enable);
  add("linkenable", enable);
  add("linkdisable", [this](CScriptBlock& b, bool) { linkTag(b, true, &CLinkableTextLayer::disableLinks); });
}

// --- Links ------------------------------------------------------------------------------

CLinkableTextLayer* CBacklogTags::currentText() {
  CMessageLayer* layer = m_text.messages().current();
  // Null when there is no current layer or its text layer is not linkable; every link tag then
  // does nothing.
  return layer ? dynamic_cast<CLinkableTextLayer*>(&layer->text()) : nullptr;
}

// A link without "file" belongs to the script it was printed in, even when the click
// comes after the script has moved on to another file.
void CBacklogTags::link(CScriptBlock& block, bool replaying) {
  // A file of its own is a target too (its start); without any the link does nothing.
  const bool target = block.has("file") || block.has("label") || block.has("handler");
  if (!target && !replaying) m_host.logBlock(2, block, kLinkWithoutTarget);
  // The block itself is changed, so both the captured handler and the recorded tag keep the
  // printing script's file, and a backlog replay still points there.
  if (!block.has("file")) block.set("file", m_host.caret().file);
  CLinkableTextLayer* text = currentText();
  if (!text) return;
  // The handler and the hook are copied into the closure, which therefore does not depend on this
  // object when clicked.
  const CScriptBlock handler = block;
  const auto fire = m_hooks.fireLink;
  // A link without a target still opens, so its "/link" pairs up, but a click does nothing.
  text->beginLink([fire, handler, target] {
    if (fire && target) fire(handler);
  });
  // Only live tags are recorded; recording a replay would double the page. current() is non-null
  // here because currentText found a layer.
  if (!replaying) m_text.messages().current()->record(block);
}

void CBacklogTags::linkTag(const CScriptBlock& block, bool replaying,
                           void (CLinkableTextLayer::*operation)()) {
  CLinkableTextLayer* text = currentText();
  if (!text) return;
  (text->*operation)();
  if (!replaying) m_text.messages().current()->record(block);
}

// Tab and Backspace move the focus through the current layer's links, Enter decides.
void CBacklogTags::update(std::uint32_t) {
  // While the backlog status runs, the focus keys leave the game's links alone.
  if (!m_hooks.keyDecided || m_host.status() == IScriptHost::STATUS_BACKLOG) return;
  CLinkableTextLayer* text = currentText();
  if (!text) return;
  // Each key is checked on its own, so Tab and Backspace in one frame move +1 and then -1.
  if (m_hooks.keyDecided(kFocusNextKey)) text->moveFocus(1);
  if (m_hooks.keyDecided(kFocusPreviousKey)) text->moveFocus(-1);
  if (m_hooks.keyDecided(kFocusDecideKey)) text->decideFocus();
}

// Restores the member defaults and closes the backlog; the stored pages are kept.
void CBacklogTags::reset() {
  m_backlog.close();
  m_hiddenLayers.clear();
  m_layerId = "backlog";
  m_write = true;
  m_includeFont = false;
}

// --- Pages ------------------------------------------------------------------------------

void CBacklogTags::takePage(CMessageLayer::CPage page, const TRect<float>& bounds, const CScriptBlock& rp) {
  // Voices are taken before the write check, so a page that is not written does not pass its
  // voices on to the next page.
  std::vector<CScriptBlock> voices = m_hooks.takeVoices ? m_hooks.takeVoices() : std::vector<CScriptBlock>{};
  // The rp tag's "backlog" overrides only this page: "0" skips it, any other value, even empty,
  // writes it, and no parameter falls back to m_write.
  const bool write = rp.has("backlog") ? rp.get("backlog") != "0" : m_write;
  if (!write) return;
  // A page that printed no text is refused by addPage; the result is not needed here.
  m_backlog.addPage(std::move(page.record), std::move(page.startFonts), m_includeFont,
                    m_host.variables().getString("s.backlog.annotation"), bounds, std::move(voices));
}

void CBacklogTags::backlogLayer(const CScriptBlock& block) {
  IScriptVariables& variables = m_host.variables();
  if (block.has("id")) m_layerId = block.get("id");
  if (block.has("write")) m_write = writeFlag(block, "write");
  if (block.has("includefont")) m_includeFont = writeFlag(block, "includefont");
  if (tagparam::givenAndOn(block, "clear")) m_backlog.clear();
  if (block.has("get_page_size")) variables.setInt(block.get("get_page_size"), int(m_backlog.size()));
  // Min and max are both the one displayed index (-1 while closed), since a single page shows at a
  // time; the scroll maximum is always 0.
  if (block.has("get_displayed_page_min"))
    variables.setInt(block.get("get_displayed_page_min"), m_backlog.displayed());
  if (block.has("get_displayed_page_max"))
    variables.setInt(block.get("get_displayed_page_max"), m_backlog.displayed());
  if (block.has("get_scroll_max")) variables.setInt(block.get("get_scroll_max"), 0);
  const int page = block.has("page") ? tagparam::integer(block, "page") : -1;
  // With no page or an index out of range, the annotation and offset variables are left untouched.
  if (page >= 0 && page < static_cast<int>(m_backlog.size())) {
    if (block.has("get_page_annotation"))
      variables.setString(block.get("get_page_annotation"), m_backlog.page(page).annotation);
    if (block.has("get_page_offset"))
      variables.setInt(block.get("get_page_offset"), static_cast<int>(m_backlog.page(page).offset));
  }
  if (block.has("set_margin_top"))
    m_backlog.marginTop = std::strtof(block.get("set_margin_top").c_str(), nullptr);
  if (block.has("set_margin_middle"))
    m_backlog.marginMiddle = std::strtof(block.get("set_margin_middle").c_str(), nullptr);
  if (block.has("set_margin_bottom"))
    m_backlog.marginBottom = std::strtof(block.get("set_margin_bottom").c_str(), nullptr);
}

// "scetween" for "backlog_down_in", "backlog_down_out", "backlog_up_in", "backlog_up_out".
void CBacklogTags::backlogTween(const CScriptBlock& block) {
  static const char* const kKinds[] = {"backlog_down_in", "backlog_down_out", "backlog_up_in",
                                       "backlog_up_out"};
  for (int kind = 0; kind < CBackLog::TWEEN_KIND_COUNT; ++kind) {
    if (block.get("type") != kKinds[kind]) continue;
    CTextLayer::TweenList& list = m_backlog.tweens(static_cast<CBackLog::TweenKind>(kind));
    // Any mode other than "init" or "add" leaves the list as it was.
    if (block.get("mode") == "init") list.clear();
    if (block.get("mode") == "add") list.push_back(readTextTween(block.parameters()));
  }
}

// --- The backlog status -----------------------------------------------------------------

// The backlog's message layer, made on first use without changing the current layer.
std::shared_ptr<CLinkableTextLayer> CBacklogTags::backlogText() {
  CMessageText& messages = m_text.messages();
  CMessageLayer* layer = messages.find(m_layerId);
  if (!layer) {
    const std::string current = messages.currentId();
    // select creates the layer and makes it current; selecting the previous id again restores the
    // current layer.
    layer = &messages.select(m_layerId, -1);
    messages.select(current, -1);
  }
  return std::dynamic_pointer_cast<CLinkableTextLayer>(layer->textLayer());
}

bool CBacklogTags::openBacklog() {
  // Already open: layers are not hidden a second time, so m_hiddenLayers gets no duplicates.
  if (m_backlog.isOpen()) return true;
  if (!m_backlog.open(backlogText())) return false;
  // Layers are hidden only after open succeeds, so a failed open changes nothing on screen.
  hideMessageLayers();
  return true;
}

void CBacklogTags::closeBacklog() {
  m_backlog.close();
  showMessageLayers();
}

// The other message layers make way for the backlog's pages while it shows.
void CBacklogTags::hideMessageLayers() {
  for (const auto& entry : m_text.messages().layers()) {
    CTextLayer& text = entry.second.layer->text();
    // Skipping layers that are already invisible means showMessageLayers reveals only what was
    // hidden here.
    if (entry.first == m_layerId || !text.getVisible()) continue;
    text.setVisible(false);
    m_hiddenLayers.push_back(entry.first);
  }
}

void CBacklogTags::showMessageLayers() {
  for (const std::string& id : m_hiddenLayers)
    if (CMessageLayer* layer = m_text.messages().find(id)) layer->text().setVisible(true);
  m_hiddenLayers.clear();
}

bool CBacklogTags::stepBacklog() {
  // True means the backlog status is over, false that it keeps running.
  if (!m_backlog.isOpen()) return true;
  const auto decided = [this](int role) { return m_hooks.roleDecided && m_hooks.roleDecided(role); };
  if (decided(kRoleCloseBacklog)) {
    closeBacklog();
    return true;
  }
  if (decided(kRoleOlderPage)) m_backlog.older();
  // newer fails at the newest page, and stepping past it closes the backlog.
  if (decided(kRoleNewerPage) && !m_backlog.newer()) {
    closeBacklog();
    return true;
  }
  return false;
}

// Returns false when the function was answered and true when it is not a backlog question.
bool CBacklogTags::answerBacklogState(const std::string& function, const CScriptBlock& block) {
  IScriptVariables& variables = m_host.variables();
  const std::string& name = block.get("name");
  if (function == "get_backlog_size") {
    variables.setInt(name, static_cast<int>(m_backlog.size()));
    return false;
  }
  if (function != "get_backlog_tags") return true;
  const int page = tagparam::integer(block, "page");
  // An out-of-range page still counts as answered but sets nothing, so earlier values under name
  // remain.
  if (page < 0 || page >= static_cast<int>(m_backlog.size())) return false;
  const std::vector<std::string> tags =
      m_backlog.pageTags(std::size_t(page), tagparam::givenAndOn(block, "allfont"));
  // For example, name "t" and three tags give t.0, t.1, t.2 and t.size = 3.
  for (std::size_t i = 0; i < tags.size(); ++i) variables.setString(name + "." + std::to_string(i), tags[i]);
  variables.setInt(name + ".size", static_cast<int>(tags.size()));
  return false;
}

// --- Saving -----------------------------------------------------------------------------

// Fields: 1 the backlog's pages and settings, 2 the layer id, 3 write, 4 include-font.
void CBacklogTags::writeSave(CSerializer& out) const {
  // The cast makes put write the backlog through its ISerializable fields.
  out.field(1), out.put(static_cast<const ISerializable&>(m_backlog));
  out.field(2), out.put(m_layerId);
  out.field(3), out.put(m_write);
  out.field(4), out.put(m_includeFont);
}

// A chunk that cannot be read leaves the backlog as it was.
bool CBacklogTags::readSave(CSerializer& in, std::uint32_t, std::string& error) {
  CBackLog loaded;
  // select and get return true on failure: a missing or unreadable field 1 reports the error and
  // leaves every member as it was.
  if (in.select(1) || in.get(static_cast<ISerializable&>(loaded))) {
    error = kBacklogUnreadable;
    return true;
  }
  // A missing field 2, 3 or 4 keeps the current value.
  if (!in.select(2)) in.get(m_layerId);
  if (!in.select(3)) in.get(m_write);
  if (!in.select(4)) in.get(m_includeFont);
  // Closing first releases the bound text layer before the pages are replaced.
  m_backlog.close();
  m_backlog = std::move(loaded);
  // The loaded backlog has no voice player, so it is attached again as in the constructor.
  m_backlog.setVoicePlayer(m_hooks.playVoice);
  return false;
}

}  // namespace velmora
