// Links in message text: highlight layers, the per-frame link update, the key focus.
#include "text/CLinkableTextLayer.h"

#include <algorithm>
#include <cmath>

#include "display/LayerEvents.h"
#include "display/TTween.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"

namespace velmora {

namespace {

// The highlight pulse: alpha 0 to 0.5 and back, half a second each way, for ever.
constexpr float kPulseAlpha = 0.5f;
constexpr int kPulseMs = 500;

}  // namespace

// --- One link ---------------------------------------------------------------------------

void COneLink::update() {
  // Seeds the click from a key decide and clears that decide, so a decide counts for one frame
  // only.
  bool clicked = m_decided;
  bool hovered = m_focused;
  m_decided = false;
  for (CLinkableOneChar* character : m_characters) {
    // takeClicked() is called before the ||, so every character's click flag is cleared this
    // frame, even once an earlier character has already reported a click.
    clicked = character->takeClicked() || clicked;
    hovered = hovered || character->hovered();
  }
  // A click ends the frame's work for this link. disableLinks() stops every pulse and clears the
  // hover state of all links before the action runs, so the action sees a layer with no reacting
  // links.
  if (clicked) {
    m_owner->disableLinks();
    m_hovering = false;
    if (m_action) m_action();
    return;
  }
  // The pulse starts and ends only on changes of the combined state. The pointer moving from one
  // character to the next within the same link keeps it running.
  if (!m_hovering && hovered) {
    for (CLinkableOneChar* character : m_characters) character->startHover();
    m_hovering = true;
  } else if (m_hovering && !hovered) {
    for (CLinkableOneChar* character : m_characters) character->endHover();
    m_hovering = false;
  }
}

// --- The highlight ----------------------------------------------------------------------

// Reacts over its whole rectangle although it is drawn at alpha 0: the hit test looks
// at the surface's extent, not at what shows.
void CLinkHighlight::onUpdate(const CMatrix2D&, float, std::uint32_t) {
  // With no event scope for this update, or with reacting off, m_hit resets without a rollout.
  // Re-enabling the highlight under the pointer then reports a fresh rollover.
  const CLayerEventScope* scope = CLayerEventScope::current();
  if (!scope || !m_reacting) {
    m_hit = false;
    return;
  }
  const bool hit = hitTest(scope->screenPointer().x, scope->screenPointer().y);
  // A decide over the highlight is passed on before any rollover of the same frame. Both are only
  // flags, read later by COneLink::update().
  if (hit && scope->pointer().leftDecide) m_character->onClick();
  if (hit && !m_hit) m_character->onRollover();
  if (!hit && m_hit) m_character->onRollout();
  m_hit = hit;
}

// --- One linked character ---------------------------------------------------------------

CLinkableOneChar::CLinkableOneChar(int index, std::uint32_t code, float width, const TGlyphCell& cell,
                                   std::shared_ptr<CDisplayObject> sprite, CTweenRegistry& tweens)
    : COneChar(index, code, width, cell, std::move(sprite)), m_tweens(tweens) {}

// Takes the pulse out of the shared registry, where its id would otherwise stay registered after
// the character is gone.
CLinkableOneChar::~CLinkableOneChar() {
  stopHoverTween();
}

void CLinkableOneChar::makeHighlight(const std::shared_ptr<IGraphicsRenderer>& renderer, float height,
                                     float top) {
  if (!renderer) return;
  // The surface covers at least 1x1 pixel. For example, width 12.3 gives w = 13 and width 0 gives
  // w = 1.
  const int w = std::max(1, static_cast<int>(std::ceil(width())));
  const int h = std::max(1, static_cast<int>(std::ceil(height)));
  std::shared_ptr<ISurface> surface = renderer->createSurface();
  // When there is no surface or createPixels() returns a nonzero result, the character is left
  // without a highlight, and reacts() never counts it.
  if (!surface || surface->createPixels(w, h, ISurface::FORMAT_ARGB, 0)) return;
  surface->lock();
  surface->fill(0xFFFFFFFFu);
  surface->extendEdges();
  surface->unlock();
  m_highlight = std::make_shared<CLinkHighlight>(renderer, *this);
  m_highlight->setSurface(surface);
  m_highlight->setX(0);
  // The band starts top above the character's origin. With top 4 the highlight sits at y = -4, so
  // it also covers the spacing above the glyph.
  m_highlight->setY(-top);
  m_highlight->setAlpha(0);
  // Additive white over the glyph brightens it as the alpha rises; at alpha 0 it adds nothing.
  m_highlight->setLayerMode(LAYER_MODE_ADD);
  enable();
}

void CLinkableOneChar::enable() {
  if (m_highlight) m_highlight->setReacting(true);
}

// Clears the pointer flags so a click or hover already reported is not acted on after the links
// come back. The highlight stays in place but stops hit testing.
void CLinkableOneChar::disable() {
  m_clicked = m_hovered = false;
  stopHoverTween();
  if (!m_highlight) return;
  m_highlight->setAlpha(0);
  m_highlight->setReacting(false);
}

void CLinkableOneChar::stopHoverTween() {
  // Id 0 means no pulse. The contains() check skips tweens the registry no longer holds.
  if (m_hoverTween != 0 && m_tweens.contains(m_hoverTween)) m_tweens.stop(m_hoverTween);
  m_hoverTween = 0;
  m_hoverTweenObject = nullptr;
}

void CLinkableOneChar::startHover() {
  stopHoverTween();
  if (!m_highlight) return;
  // The tween holds only a weak reference, so it neither keeps a released highlight alive nor
  // touches it.
  std::weak_ptr<CLinkHighlight> target = m_highlight;
  auto tween = std::make_unique<TTween<float>>(
      [target](float alpha) {
        if (auto highlight = target.lock()) highlight->setAlpha(alpha);
      },
      0.0, kPulseAlpha, kPulseMs);
  tween->setEasing(0).setLoopCount(0).setYoyoCount(-1);
  // The raw pointer lets endHover() change the running tween, and is valid only while m_hoverTween
  // is registered.
  m_hoverTweenObject = tween.get();
  m_hoverTween = m_tweens.add(std::move(tween));
}

// The pulse runs back to alpha 0 and ends there rather than stopping at once.
void CLinkableOneChar::endHover() {
  if (m_hoverTween == 0 || !m_tweens.contains(m_hoverTween)) return;
  auto* tween = static_cast<TTween<float>*>(m_hoverTweenObject);
  // Going back down, no more reversals are allowed, so it ends at 0. Going up, one more reversal
  // brings it back down to 0 before it ends.
  tween->setYoyoCount(tween->isReversed() ? 0 : 1);
}

std::uint32_t CLinkableOneChar::getDirty() const {
  std::uint32_t dirty = COneChar::getDirty();
  // The highlight's alpha changes make the character dirty, so the pulse is redrawn.
  if (m_highlight) dirty |= m_highlight->getDirty();
  return dirty;
}

void CLinkableOneChar::clearConsumedDirty() {
  COneChar::clearConsumedDirty();
  if (m_highlight) m_highlight->clearConsumedDirty();
}

void CLinkableOneChar::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  COneChar::onUpdate(world, alpha, flags);
  // The highlight is updated with the character's world matrix, so its hit test uses the
  // character's position.
  if (m_highlight) m_highlight->updateTree(world, alpha);
}

void CLinkableOneChar::onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  COneChar::onDraw(world, alpha, flags);
  // Drawn after the glyph so the additive layer lies over it.
  if (m_highlight) m_highlight->drawTree(world, alpha);
}

// --- The layer --------------------------------------------------------------------------

CLinkableTextLayer::CLinkableTextLayer(std::shared_ptr<IGlyphSource> glyphs, SpriteFactory sprites,
                                       std::shared_ptr<IGraphicsRenderer> renderer, CTweenRegistry& tweens)
    : CTextLayer(std::move(glyphs), std::move(sprites), tweens),
      m_renderer(std::move(renderer)),
      m_linkTweens(tweens) {}

CLinkableTextLayer::~CLinkableTextLayer() = default;

CTextLayer::CharPtr CLinkableTextLayer::makeCharacter(int index, std::uint32_t code, float width,
                                                      const TGlyphCell& cell,
                                                      std::shared_ptr<CDisplayObject> sprite, bool ruby) {
  auto character =
      std::make_shared<CLinkableOneChar>(index, code, width, cell, std::move(sprite), m_linkTweens);
  // Only characters made while a link is open get a highlight. Others are plain linkable
  // characters that never react.
  if (m_linkOpen) {
    const CFontProperty& p = property();
    // For base text with size 24, spacemiddle 4 and spacebottom 2, the band is 30 high with top 4.
    // Ruby text uses rubysize plus spacetop, with top spacetop.
    const float height = ruby ? p.rubysize + p.spacetop : p.size + p.spacemiddle + p.spacebottom;
    character->makeHighlight(m_renderer, height, ruby ? p.spacetop : p.spacemiddle);
  }
  return character;
}

void CLinkableTextLayer::beginLink(COneLink::Action action) {
  // Closing the open link first keeps at most one link open, and keeps it the last one.
  if (m_linkOpen) endLink();
  m_links.push_back(std::make_shared<COneLink>(*this, std::move(action)));
  m_linkOpen = true;
}

// A block carried onto a new line passes through here again and joins the open link
// again; the duplicates change nothing.
bool CLinkableTextLayer::placeBlock(const BlockPtr& block) {
  // A true result from the base placement is passed on without adding the block to the link.
  if (CTextLayer::placeBlock(block)) return true;
  if (!m_linkOpen || m_links.empty()) return false;
  COneLink& link = *m_links.back();
  for (const CharPtr& character : block->base)
    link.addCharacter(static_cast<CLinkableOneChar*>(character.get()));
  for (const CharPtr& character : block->ruby)
    link.addCharacter(static_cast<CLinkableOneChar*>(character.get()));
  return false;
}

// The links go before the lines do: without removal tweens the characters they point
// at are released with the lines.
void CLinkableTextLayer::clearPage(const TweenList& outTweens) {
  // Disabling first stops every pulse and drops the focus while the characters still exist.
  disableLinks();
  m_links.clear();
  m_linkOpen = false;
  m_focus = -1;
  // The new generation tells a walk in onUpdate() that the links it was walking are gone.
  ++m_pageGeneration;
  CTextLayer::clearPage(outTweens);
}

// Arrangement runs at the next update after new text: a link whose end the script has
// not reached by then (it waits inside the link) ends here.
void CLinkableTextLayer::arrange() {
  if (m_linkOpen) endLink();
  CTextLayer::arrange();
}

void CLinkableTextLayer::enableLinks() {
  // enable() does nothing for characters without a highlight.
  for (const auto& link : m_links)
    for (CLinkableOneChar* character : link->characters()) character->enable();
}

void CLinkableTextLayer::disableLinks() {
  for (const auto& link : m_links) {
    for (CLinkableOneChar* character : link->characters()) character->disable();
    link->m_hovering = false;
  }
  // setFocus(-1) also clears the focused flag of the previously focused link.
  setFocus(-1);
}

void CLinkableTextLayer::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  CTextLayer::onUpdate(world, alpha, flags);
  // An action may clear the page (releasing the links and their characters) while the
  // links are walked; the walk ends there.
  const unsigned generation = m_pageGeneration;
  for (std::size_t i = 0; i < m_links.size() && generation == m_pageGeneration; ++i) {
    // The copy keeps the link alive through its own update() even if its action clears the page.
    const std::shared_ptr<COneLink> link = m_links[i];
    link->update();
  }
}

namespace {

// A link counts for the key focus only while one of its characters has a reacting highlight. Links
// with no highlights, or disabled links, are skipped.
bool reacts(const COneLink& link) {
  for (const CLinkableOneChar* character : link.characters())
    if (character->highlight() && character->highlight()->reacting()) return true;
  return false;
}

}  // namespace

void CLinkableTextLayer::setFocus(int index) {
  // The old focus is range-checked because the links may have changed since it was set. Callers
  // pass -1 or a valid index.
  if (m_focus >= 0 && m_focus < static_cast<int>(m_links.size())) m_links[m_focus]->setFocused(false);
  m_focus = index;
  if (index >= 0) m_links[index]->setFocused(true);
}

bool CLinkableTextLayer::moveFocus(int step) {
  const int count = static_cast<int>(m_links.size());
  if (count == 0) return false;
  // With no focus, the start sits just outside the range, so the first step lands on the first
  // link (step 1) or the last one (step -1).
  int at = m_focus < 0 ? (step > 0 ? -1 : count) : m_focus;
  for (int tried = 0; tried < count; ++tried) {
    // The second modulo keeps the index non-negative, since % of a negative is negative in C++.
    // With count 3, from 0 with step -1: (-1 % 3 + 3) % 3 = 2.
    at = ((at + step) % count + count) % count;
    // At most count tries, so each link is checked once; a lone reacting focused link is found
    // again on the last try.
    if (reacts(*m_links[at])) {
      setFocus(at);
      return true;
    }
  }
  return false;
}

bool CLinkableTextLayer::decideFocus() {
  if (m_focus < 0 || m_focus >= static_cast<int>(m_links.size()) || !reacts(*m_links[m_focus])) return false;
  // The decide is acted on at the next COneLink::update(), where it counts as a click.
  m_links[m_focus]->decide();
  return true;
}

}  // namespace velmora
