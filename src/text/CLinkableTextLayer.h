// CLinkableTextLayer: a text layer whose runs of text can be links. Characters printed
// while a link is open get a highlight layer (opaque white, added at alpha 0) that hit
// tests the pointer over the character's band; once a frame each link gathers its
// characters' clicks and hovers: a click disables every link of the layer and runs the
// link's action, a hover pulses the highlight of all its characters together. Keys move
// a focus through the links in order, which shows the hover look, and decide it.
// Invariants: at most one link is open and it is the last one; links hold their
// characters without owning them (the blocks do); a page clear releases every link.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "display/CLayer.h"
#include "text/CTextLayer.h"

namespace velmora {

class IGraphicsRenderer;
class CLinkableOneChar;
class CLinkableTextLayer;

// One link: the characters printed while it was open and the action of a click.
class COneLink {
 public:
  using Action = std::function<void()>;

  COneLink(CLinkableTextLayer& owner, Action action) : m_owner(&owner), m_action(std::move(action)) {}
  virtual ~COneLink() = default;

  void addCharacter(CLinkableOneChar* character) { m_characters.push_back(character); }
  const std::vector<CLinkableOneChar*>& characters() const { return m_characters; }
  bool hovering() const { return m_hovering; }
  // Once a frame after the pointer events: runs the action of a click, starts or ends the
  // pulse as the pointer enters or leaves the link (or the key focus does).
  virtual void update();
  void setFocused(bool focused) { m_focused = focused; }
  bool focused() const { return m_focused; }
  // A decide of the key focus: acts as a click on the link.
  void decide() { m_decided = true; }

 private:
  friend class CLinkableTextLayer;
  std::vector<CLinkableOneChar*> m_characters;
  CLinkableTextLayer* m_owner;
  Action m_action;
  bool m_hovering = false;
  bool m_focused = false;
  bool m_decided = false;
};

// The highlight of one linked character; it reports the pointer to its character.
class CLinkHighlight : public CLayer {
 public:
  CLinkHighlight(std::shared_ptr<IGraphicsRenderer> renderer, CLinkableOneChar& character)
      : CLayer(std::move(renderer)), m_character(&character) {}
  void setReacting(bool reacting) { m_reacting = reacting; }
  bool reacting() const { return m_reacting; }
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

 private:
  CLinkableOneChar* m_character;
  bool m_reacting = false;
  bool m_hit = false;
};

class CLinkableOneChar : public CTextLayer::COneChar {
 public:
  CLinkableOneChar(int index, std::uint32_t code, float width, const TGlyphCell& cell,
                   std::shared_ptr<CDisplayObject> sprite, CTweenRegistry& tweens);
  ~CLinkableOneChar() override;

  // Covers the character's band; null renderer makes none (the layer then has no links).
  void makeHighlight(const std::shared_ptr<IGraphicsRenderer>& renderer, float height, float top);
  const std::shared_ptr<CLinkHighlight>& highlight() const { return m_highlight; }

  void enable();
  void disable();
  void startHover();
  void endHover();
  void onClick() { m_clicked = true; }
  void onRollover() { m_hovered = true; }
  void onRollout() { m_hovered = false; }
  bool takeClicked() {
    const bool clicked = m_clicked;
    m_clicked = false;
    return clicked;
  }
  bool hovered() const { return m_hovered; }
  int hoverTween() const { return m_hoverTween; }

  std::uint32_t getDirty() const override;
  void clearConsumedDirty() override;
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

 private:
  void stopHoverTween();

  CTweenRegistry& m_tweens;
  bool m_clicked = false;
  bool m_hovered = false;
  std::shared_ptr<CLinkHighlight> m_highlight;
  int m_hoverTween = 0;
  void* m_hoverTweenObject = nullptr;  // the TTween<float> behind m_hoverTween while registered
};

class CLinkableTextLayer : public CTextLayer {
 public:
  CLinkableTextLayer(std::shared_ptr<IGlyphSource> glyphs, SpriteFactory sprites,
                     std::shared_ptr<IGraphicsRenderer> renderer,
                     CTweenRegistry& tweens = CTweenRegistry::instance());
  ~CLinkableTextLayer() override;

  void beginLink(COneLink::Action action);
  void endLink() { m_linkOpen = false; }
  void enableLinks();
  void disableLinks();
  bool linkOpen() const { return m_linkOpen; }
  const std::vector<std::shared_ptr<COneLink>>& links() const { return m_links; }

  // Key focus: moves to the next (step 1) or previous (-1) link that has characters,
  // wrapping around; a decide runs the focused link as a click. False when there is none.
  bool moveFocus(int step);
  bool decideFocus();
  int focusedLink() const { return m_focus; }

  using CTextLayer::clearPage;
  bool placeBlock(const BlockPtr& block) override;
  void clearPage(const TweenList& outTweens) override;
  void arrange() override;
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;

 protected:
  CharPtr makeCharacter(int index, std::uint32_t code, float width, const TGlyphCell& cell,
                        std::shared_ptr<CDisplayObject> sprite, bool ruby) override;

 private:
  void setFocus(int index);

  std::shared_ptr<IGraphicsRenderer> m_renderer;
  CTweenRegistry& m_linkTweens;
  std::vector<std::shared_ptr<COneLink>> m_links;
  bool m_linkOpen = false;
  int m_focus = -1;
  unsigned m_pageGeneration = 0;  // counts page clears
};

}  // namespace velmora
