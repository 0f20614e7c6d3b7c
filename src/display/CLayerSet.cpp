// CLayerSet: pages, copy on write, dotted paths, commit, the children passes and
// intermediate rendering of group nodes.
#include "display/CLayerSet.h"

#include <cmath>

#include "display/CLayer.h"
#include "render/CSurfaceLock.h"
#include "render/IGraphicsRenderer.h"

namespace velmora {

namespace {

// A numeric name's sign and digits without leading zeros ("-0" and "" are zero).
struct NumericName {
  // Set only for a nonzero value, so "-0" and "-" compare equal to "0".
  bool negative = false;
  // Empty for zero, so "", "0", "000" and "-0" are one key in a ChildMap.
  std::string digits;
};

// Accepts an optional leading "-" followed only by decimal digits; "-007" yields negative with
// digits "7", "-" alone yields zero and "a1" returns false.
bool parseNumericName(const std::string& name, NumericName& out) {
  std::size_t i = (!name.empty() && name[0] == '-') ? 1 : 0;
  for (std::size_t k = i; k < name.size(); ++k)
    if (name[k] < '0' || name[k] > '9') return false;
  while (i < name.size() && name[i] == '0') ++i;
  out.digits = name.substr(i);
  out.negative = !name.empty() && name[0] == '-' && !out.digits.empty();
  return true;
}

// With leading zeros gone, a longer digit string is the larger number ("9" < "10"); equal lengths
// compare character by character, which matches numeric order.
int compareMagnitude(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// Namespace-scope defaults so that the getters below can return a reference for nodes that are not
// image nodes.
const TRect<float> kNoRect;
const LayerHandler kNoHandler;

}  // namespace

bool CLayerSet::NameLess::operator()(const std::string& left, const std::string& right) const {
  NumericName l, r;
  const bool leftNumeric = parseNumericName(left, l);
  const bool rightNumeric = parseNumericName(right, r);
  // Numeric names come first so that the order stays a strict weak ordering.
  if (leftNumeric != rightNumeric) return leftNumeric;
  if (!leftNumeric) return left < right;
  if (l.negative != r.negative) return l.negative;
  const int magnitude = compareMagnitude(l.digits, r.digits);
  // For two negatives the larger magnitude is the smaller value: "-10" sorts before "-2", and both
  // sort before "0", "2" and any non-numeric name.
  return l.negative ? magnitude > 0 : magnitude < 0;
}

// ---- CPropertyHolder ----

std::shared_ptr<IDisplayObject> CLayerSet::CPropertyHolder::clone(bool copyState) const {
  // The copy points at the same node, so its hooks run that node's children passes.
  auto copy = std::make_shared<CPropertyHolder>(m_node);
  if (copyState) copy->copyStateFrom(*this);
  return copy;
}

// The page's update hook is where a group walks its children, after the page's own transform has
// produced world and alpha.
void CLayerSet::CPropertyHolder::onUpdate(const CMatrix2D& world, float alpha, std::uint32_t) {
  if (m_node) m_node->updateChildren(world, alpha);
}

void CLayerSet::CPropertyHolder::onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  if (m_node) m_node->drawChildren(world, alpha, flags);
}

// When the caller has not yet applied this page's transform, it is applied here before the
// children add their bounds under the resulting matrix.
void CLayerSet::CPropertyHolder::expandBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) const {
  CMatrix2D world = m;
  if (!localApplied) applyLocalTransform(world);
  if (m_node) m_node->expandChildrenBounds(r, world);
}

void CLayerSet::CPropertyHolder::collectBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                                                      bool localApplied) const {
  CMatrix2D world = m;
  if (!localApplied) applyLocalTransform(world);
  if (m_node) m_node->collectChildrenPolygons(polygons, world);
}

// ---- construction ----

CLayerSet::CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer)
    : m_renderer(std::move(renderer)), m_kind(KIND_GROUP) {
  // A group's page is a holder bound to this node, so updating or drawing the page recurses into
  // the children.
  m_pageObject[0] = std::make_shared<CPropertyHolder>(this);
}

CLayerSet::CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<IDisplayObject> object)
    : m_renderer(std::move(renderer)), m_kind(KIND_OBJECT) {
  // A null object still leaves a plain display object, so fore() always has a page to dereference.
  m_pageObject[0] = object ? std::move(object) : std::make_shared<CDisplayObject>();
}

CLayerSet::CLayerSet(std::shared_ptr<IGraphicsRenderer> renderer, std::shared_ptr<ILayer> image)
    : m_renderer(std::move(renderer)), m_kind(KIND_IMAGE) {
  // An image node keeps the same object as its page and as its content, so display and ILayer
  // calls reach one layer.
  if (!image && m_renderer) image = createImageLayer(m_renderer);
  m_content[0] = image;
  m_pageObject[0] = image;
  if (!m_pageObject[0]) {  // No renderer to make an image layer: keep a harmless page.
    m_kind = KIND_OBJECT;
    m_pageObject[0] = std::make_shared<CDisplayObject>();
  }
}

std::shared_ptr<CLayerSet> CLayerSet::createGroupLike() const {
  return std::make_shared<CLayerSet>(m_renderer);
}

// Without copyState the result is an empty group of this node's class, whatever this node's kind;
// with it, only page 0 is filled and the copy starts with no back page.
std::shared_ptr<IDisplayObject> CLayerSet::clone(bool copyState) const {
  auto copy = createGroupLike();
  if (!copyState) return copy;
  copy->m_kind = m_kind;
  if (m_kind == KIND_GROUP) {
    // Bound to the copy rather than to this node, so the copy's passes walk the copy's own
    // children map.
    auto holder = std::make_shared<CPropertyHolder>(copy.get());
    static_cast<CDisplayObject&>(*holder) = dynamic_cast<const CDisplayObject&>(fore());
    copy->m_pageObject[0] = holder;
    // The map copy holds the same child node pointers, so the copy and this node share their
    // children.
    copy->m_children[0] = getForeChildren();
  } else {
    copy->m_pageObject[0] = fore().clone(true);
    // Null unless the cloned page is itself an ILayer, which holds for image nodes.
    copy->m_content[0] = std::dynamic_pointer_cast<ILayer>(copy->m_pageObject[0]);
  }
  return copy;
}

// ---- frame passes ----

void CLayerSet::updateTree(const CMatrix2D& parent, float parentAlpha) {
  IDisplayObject& page = fore();
  // Read before the update so that a change made by the logic pass can be detected as a drag.
  const float x = page.getX(), y = page.getY();
  page.updateTree(parent, parentAlpha);
  // The logic pass moves an image only when the player drags it. The back page follows,
  // as it follows a tween, so that the next flip keeps the place it was dragged to.
  if (m_kind != KIND_IMAGE || m_backPage == m_forePage || (page.getX() == x && page.getY() == y)) return;
  m_pageObject[m_backPage]->setX(page.getX());
  m_pageObject[m_backPage]->setY(page.getY());
}

void CLayerSet::drawTree(const CMatrix2D& parent, float parentAlpha) {
  fore().drawTree(parent, parentAlpha);
}

// The flag makes this node's holder hooks pick the back children map; it is restored so that a
// later fore pass on the same node reads the fore map again.
void CLayerSet::updateBackPage(const CMatrix2D& parent, float parentAlpha) {
  const bool saved = m_drawingBack;
  m_drawingBack = true;
  m_pageObject[m_backPage]->updateTree(parent, parentAlpha);
  m_drawingBack = saved;
}

void CLayerSet::drawBackPage(const CMatrix2D& parent, float parentAlpha) {
  const bool saved = m_drawingBack;
  m_drawingBack = true;
  m_pageObject[m_backPage]->drawTree(parent, parentAlpha);
  m_drawingBack = saved;
}

void CLayerSet::updateChildren(const CMatrix2D& world, float alpha) {
  // Topmost first (the reverse of draw order), so that the layer on top sees the pointer
  // before the layers it covers.
  const ChildMap& children = m_drawingBack ? getBackChildren() : getForeChildren();
  for (auto entry = children.rbegin(); entry != children.rend(); ++entry) {
    // A back pass stays on the back side all the way down, using each child's back page.
    if (m_drawingBack)
      entry->second->updateBackPage(world, alpha);
    else
      entry->second->updateTree(world, alpha);
  }
}

// Ascending NameLess order, so lower numbers are drawn first and underneath ("-1" under "0" under
// "a").
void CLayerSet::drawChildrenDirect(const CMatrix2D& world, float alpha) {
  const ChildMap& children = m_drawingBack ? getBackChildren() : getForeChildren();
  for (const auto& entry : children) {
    if (m_drawingBack)
      entry.second->drawBackPage(world, alpha);
    else
      entry.second->drawTree(world, alpha);
  }
}

void CLayerSet::drawChildren(const CMatrix2D& world, float alpha, std::uint32_t flags) {
  // The surface of the page being drawn, so a back-page pass during a transition shows the back
  // picture.
  const int page = m_drawingBack ? m_backPage : m_forePage;
  // Without an intermediate surface or a renderer the children are drawn straight onto the current
  // target.
  if (!m_intermediate[page] || !m_renderer) {
    drawChildrenDirect(world, alpha);
    return;
  }
  if (intermediateNeedsRedraw(page, flags)) renderIntermediate(page, flags);
  // One image layer is created lazily and serves both pages; only its surface and settings change
  // between them.
  if (!m_intermediateLayer) m_intermediateLayer = createImageLayer(m_renderer);
  // If no image layer can be created, nothing of the children is drawn this pass.
  if (!m_intermediateLayer) return;
  // The page's blend and colour settings move to the flattened picture, so the whole group
  // composites as one image.
  const IDisplayObject& props = *m_pageObject[page];
  ILayer& layer = *m_intermediateLayer;
  layer.setSurface(m_intermediate[page]);
  layer.setMask(m_intermediateMask);
  layer.setX(m_intermediateOffset[page].x);
  layer.setY(m_intermediateOffset[page].y);
  layer.setLayerMode(props.getLayerMode());
  layer.setNegative(props.getNegative());
  layer.setGrayscale(props.getGrayscale());
  layer.setColorMultiply(props.getColorMultiply());
  layer.drawTree(world, alpha);
  layer.clearConsumedDirty();
}

bool CLayerSet::intermediateNeedsRedraw(int page, std::uint32_t flags) const {
  // Bit 1 of m_redraw stands for the fore page and bit 2 for the back; a page that is both uses
  // bit 1.
  const int bit = page == m_forePage ? 1 : 2;
  if (m_redraw & bit) return true;
  if (flags & DIRTY_CONTENT) return true;
  // A surface of width 0 has never been rendered.
  if (m_intermediate[page]->getWidth() == 0) return true;
  // Otherwise the picture is rendered again only when some child page below that page is dirty.
  return hasDirtyDescendant(page != m_forePage);
}

TRect<float> CLayerSet::intermediateBounds(int page) const {
  // A mask sets the size, placed at the origin; failing that a clip with positive size is used,
  // its size rounded up.
  if (m_intermediateMask)
    return TRect<float>(0, 0, float(m_intermediateMask->getWidth()), float(m_intermediateMask->getHeight()));
  const TRect<float>& clip = m_pageObject[page]->getClip();
  if (clip.width > 0 && clip.height > 0)
    return TRect<float>(clip.left, clip.top, std::ceil(clip.width), std::ceil(clip.height));
  TRect<float> bounds;
  expandChildrenBounds(bounds, CMatrix2D());
  // No child bounds: the zero rectangle, which renderIntermediate turns into a 1x1 surface.
  if (bounds.isZero()) return bounds;
  const float left = std::floor(bounds.left);
  const float top = std::floor(bounds.top);
  // The origin is floored and one pixel added on the far edge: left 2.5 and right 10.2 give left 2
  // and width ceil(9.2) = 10.
  return TRect<float>(left, top, std::ceil(bounds.right + 1 - left), std::ceil(bounds.bottom + 1 - top));
}

void CLayerSet::renderIntermediate(int page, std::uint32_t) {
  ISurface& surface = *m_intermediate[page];
  const TRect<float> bounds = intermediateBounds(page);
  // Sizes are clamped to 1..16384 pixels on each axis.
  const int width = std::max(1, int(std::min(bounds.width, 16384.0f)));
  const int height = std::max(1, int(std::min(bounds.height, 16384.0f)));
  // Pixels are allocated again only when the size or format differs, so an unchanged group reuses
  // its surface.
  if (surface.getWidth() != width || surface.getHeight() != height ||
      surface.getFormat() != ISurface::FORMAT_ARGB)
    surface.createPixels(width, height, ISurface::FORMAT_ARGB, 1);
  // Where the surface is placed when drawn, so that content moved to 0,0 lands back in place.
  m_intermediateOffset[page] = TPoint<float>(bounds.left, bounds.top);

  // The renderer's target and pending-clear setting are saved so that the outer draw resumes
  // exactly as it was.
  const std::shared_ptr<ISurface> savedTarget = m_renderer->getRenderTarget();
  const int savedClear = m_renderer->getPendingClear();
  m_renderer->setRenderTarget(m_intermediate[page]);
  m_renderer->setPendingClear(1);
  CMatrix2D origin;
  // Shifts the bounds' top-left corner to the surface's 0,0; alpha is 1 here because the page's
  // alpha is applied when the surface is drawn.
  origin.translate(-bounds.left, -bounds.top);
  drawChildrenDirect(origin, 1.0f);
  // Nothing was drawn: the surface must not keep the previous picture.
  if (m_renderer->getPendingClear() == 1) surface.clear();
  {
    // The lock is scoped so that it is released before the saved target is restored.
    CSurfaceLock lock(surface);
    surface.extendEdges();
  }
  m_renderer->setRenderTarget(savedTarget);
  m_renderer->setPendingClear(savedClear);
  // Clears only this page's bit; the other page keeps its pending redraw.
  m_redraw &= ~(page == m_forePage ? 1 : 2);
}

void CLayerSet::expandChildrenBounds(TRect<float>& r, const CMatrix2D& m) const {
  const ChildMap& children = m_drawingBack ? getBackChildren() : getForeChildren();
  // localApplied false makes each child apply its own transform on top of m.
  for (const auto& entry : children) entry.second->expandBounds(r, m, false);
}

void CLayerSet::collectChildrenPolygons(std::vector<TPolygon>& polygons, const CMatrix2D& m) const {
  const ChildMap& children = m_drawingBack ? getBackChildren() : getForeChildren();
  for (const auto& entry : children) entry.second->collectBoundsPolygon(polygons, m, false);
}

// Same flag swap as the back passes, so the back page's holder measures the back children map.
void CLayerSet::expandBackBounds(TRect<float>& r, const CMatrix2D& m, bool localApplied) {
  const bool saved = m_drawingBack;
  m_drawingBack = true;
  m_pageObject[m_backPage]->expandBounds(r, m, localApplied);
  m_drawingBack = saved;
}

void CLayerSet::collectBackBoundsPolygon(std::vector<TPolygon>& polygons, const CMatrix2D& m,
                                         bool localApplied) {
  const bool saved = m_drawingBack;
  m_drawingBack = true;
  m_pageObject[m_backPage]->collectBoundsPolygon(polygons, m, localApplied);
  m_drawingBack = saved;
}

void CLayerSet::clearConsumedDirty() {
  m_pageObject[m_forePage]->clearConsumedDirty();
  // Back page and back map are visited only when split, so a shared object is not visited twice.
  if (m_backPage != m_forePage) m_pageObject[m_backPage]->clearConsumedDirty();
  for (const auto& entry : getForeChildren()) entry.second->clearConsumedDirty();
  if (m_backChildren != m_foreChildren)
    for (const auto& entry : getBackChildren()) entry.second->clearConsumedDirty();
}

bool CLayerSet::hasDirtyDescendant(bool back) const {
  const ChildMap& children = back ? getBackChildren() : getForeChildren();
  for (const auto& entry : children) {
    const CLayerSet& child = *entry.second;
    // Each child is read on the same side as this node, so a back check never looks at fore pages
    // below.
    const IDisplayObject& page = back ? *child.m_pageObject[child.m_backPage] : child.fore();
    if (page.getDirty() != 0 || child.hasDirtyDescendant(back)) return true;
  }
  return false;
}

// ---- pages and paths ----

std::shared_ptr<IDisplayObject> CLayerSet::getBackPage() {
  // Already split: further edits go to the same back page.
  if (m_forePage != m_backPage) return m_pageObject[m_backPage];
  // The free slot is the one not holding the fore page.
  const int back = 1 - m_forePage;
  if (m_kind == KIND_GROUP) {
    auto holder = std::make_shared<CPropertyHolder>(this);
    // A new holder bound to this node that copies the fore page's visual state.
    static_cast<CDisplayObject&>(*holder) = dynamic_cast<const CDisplayObject&>(fore());
    m_pageObject[back] = holder;
  } else {
    m_pageObject[back] = fore().clone(true);
    if (m_kind == KIND_IMAGE) m_content[back] = std::dynamic_pointer_cast<ILayer>(m_pageObject[back]);
  }
  // Back starts sharing the fore intermediate surface; commit later copies the back pointer into
  // the fore slot.
  m_intermediate[back] = m_intermediate[m_forePage];
  m_backPage = back;
  return m_pageObject[back];
}

// Searches the back maps at each level, so nodes added by tags are found before commit; an empty
// path, a missing head or a path through a non-group yields null.
std::shared_ptr<CLayerSet> CLayerSet::findLayer(const std::string& path) const {
  const std::size_t dot = path.find('.');
  const std::string head = path.substr(0, dot);
  const ChildMap& children = getBackChildren();
  auto it = children.find(head);
  if (it == children.end() || (path.empty())) return nullptr;
  if (dot == std::string::npos) return it->second;
  if (it->second->getKind() != KIND_GROUP) return nullptr;
  return it->second->findLayer(path.substr(dot + 1));
}

CLayerSet::ChildMap& CLayerSet::separateBackChildren() {
  // The first write to the children splits off a copy holding the same child pointers, so the fore
  // map keeps drawing the old set until commit.
  if (m_foreChildren == m_backChildren) {
    m_backChildren = 1 - m_foreChildren;
    m_children[m_backChildren] = m_children[m_foreChildren];
  }
  return m_children[m_backChildren];
}

void CLayerSet::setLayer(const std::string& path, const std::shared_ptr<CLayerSet>& node) {
  const std::size_t dot = path.find('.');
  const std::string head = path.substr(0, dot);
  if (dot != std::string::npos) {
    auto it = getBackChildren().find(head);
    std::shared_ptr<CLayerSet> child;
    if (it != getBackChildren().end()) {
      // A path through a non-group node is ignored without a change.
      if (it->second->getKind() != KIND_GROUP) return;
      child = it->second;
    } else {
      // A removal whose path crosses a missing group has nothing to remove and creates no group.
      if (!node) return;
      child = createGroupLike();
      // Missing groups are made by createGroupLike, so they share this node's class.
      separateBackChildren()[head] = child;
    }
    child->setLayer(path.substr(dot + 1), node);
  } else if (node) {
    separateBackChildren()[head] = node;
  } else {
    // Removing a missing leaf returns early, leaving the children maps unsplit.
    if (getBackChildren().count(head) == 0) return;
    separateBackChildren().erase(head);
  }
  // Sets the back bit; commit later turns any set bit into the fore bit.
  if (m_intermediate[m_backPage]) m_redraw |= 2;
}

void CLayerSet::commit() {
  // Children first, so that the whole subtree flips together.
  for (const auto& entry : getBackChildren()) entry.second->commit();
  if (m_forePage != m_backPage) {
    // The old fore page and its content are released only when a separate back page exists.
    m_pageObject[m_forePage].reset();
    m_content[m_forePage].reset();
  }
  // The old fore map is cleared only when a separate back map exists.
  if (m_foreChildren != m_backChildren) m_children[m_foreChildren].clear();
  m_intermediate[m_forePage] = m_intermediate[m_backPage];
  m_intermediateOffset[m_forePage] = m_intermediateOffset[m_backPage];
  // The committed page is drawn from now on: its picture must be rendered again.
  if (m_redraw != 0) m_redraw = 1;
  m_forePage = m_backPage;
  m_foreChildren = m_backChildren;
}

// Only a group node with a renderer gets an intermediate surface; both pages share one surface and
// both bits are set.
void CLayerSet::setIntermediateRender(bool enabled) {
  if (enabled && m_kind == KIND_GROUP && m_renderer) {
    auto surface = m_renderer->createSurface();
    m_intermediate[0] = m_intermediate[1] = surface;
    m_redraw = 3;
  } else {
    m_intermediate[0].reset();
    m_intermediate[1].reset();
    // Disabling releases the surfaces and the shared image layer, so the children are drawn
    // directly again.
    m_intermediateLayer.reset();
  }
  // Marks both pages so that the change shows on the next draw.
  markDirty(DIRTY_CONTENT);
}

void CLayerSet::setIntermediateMode(int mode) {
  m_intermediateMode = mode;
  // The surfaces are emptied and rendered again with the new mode.
  for (auto& surface : m_intermediate)
    if (surface) surface->clear();
  // Both bits are set only when an intermediate surface exists.
  if (m_intermediate[0] || m_intermediate[1]) m_redraw = 3;
}

void CLayerSet::setIntermediateMask(const std::shared_ptr<ISurface>& mask) {
  m_intermediateMask = mask;
  // Both pages are rendered again, since the mask sets the surface size in intermediateBounds.
  m_redraw = 3;
  markDirty(DIRTY_CONTENT);
}

// ---- ILayer forwarding ----

std::shared_ptr<ISurface> CLayerSet::getSurface() const {
  // Non-image nodes answer with defaults: null surfaces, MaskTransition(-1, 0), threshold 0, not
  // draggable, an empty drag area and an empty handler.
  return m_kind == KIND_IMAGE ? m_content[m_forePage]->getSurface() : nullptr;
}
std::shared_ptr<ISurface> CLayerSet::getMask() const {
  return m_kind == KIND_IMAGE ? m_content[m_forePage]->getMask() : nullptr;
}
ILayer::MaskTransition CLayerSet::getMaskTransition() const {
  return m_kind == KIND_IMAGE ? m_content[m_forePage]->getMaskTransition() : MaskTransition(-1, 0);
}
int CLayerSet::getClickableThreshold() const {
  return m_kind == KIND_IMAGE ? m_content[m_forePage]->getClickableThreshold() : 0;
}
bool CLayerSet::getDraggable() const {
  return m_kind == KIND_IMAGE && m_content[m_forePage]->getDraggable();
}
const TRect<float>& CLayerSet::getDragArea() const {
  return m_kind == KIND_IMAGE ? m_content[m_forePage]->getDragArea() : kNoRect;
}
const LayerHandler& CLayerSet::getHandler(int kind) const {
  return m_kind == KIND_IMAGE ? m_content[m_forePage]->getHandler(kind) : kNoHandler;
}
bool CLayerSet::getHandlerEnabled(int kind) const {
  // A node that is not an image node reports its handlers as enabled.
  return m_kind == KIND_IMAGE ? m_content[m_forePage]->getHandlerEnabled(kind) : true;
}
void CLayerSet::setSurface(const std::shared_ptr<ISurface>& s) {
  // The setters reach the fore and the back image layers, and do nothing on other nodes.
  forEachContent([&s](ILayer& l) { l.setSurface(s); });
}
void CLayerSet::setMask(const std::shared_ptr<ISurface>& m) {
  forEachContent([&m](ILayer& l) { l.setMask(m); });
}
void CLayerSet::setMaskTransition(int vague, int step) {
  forEachContent([=](ILayer& l) { l.setMaskTransition(vague, step); });
}
void CLayerSet::setClickableThreshold(int t) {
  forEachContent([t](ILayer& l) { l.setClickableThreshold(t); });
}
void CLayerSet::setDraggable(bool d) {
  forEachContent([d](ILayer& l) { l.setDraggable(d); });
}
void CLayerSet::setDragArea(const TRect<float>& a) {
  forEachContent([&a](ILayer& l) { l.setDragArea(a); });
}
void CLayerSet::setHandler(int kind, const LayerHandler& h) {
  forEachContent([&](ILayer& l) { l.setHandler(kind, h); });
}
void CLayerSet::setHandlerEnabled(int kind, bool enabled) {
  if (m_kind == KIND_GROUP) {
    // A group passes the switch to every node below it, on both maps.
    for (const auto& entry : getForeChildren()) entry.second->setHandlerEnabled(kind, enabled);
    if (m_backChildren != m_foreChildren)
      for (const auto& entry : getBackChildren()) entry.second->setHandlerEnabled(kind, enabled);
    return;
  }
  forEachContent([=](ILayer& l) { l.setHandlerEnabled(kind, enabled); });
}
void CLayerSet::beginDrag(const TPoint<float>& p) {
  // Both pages begin the drag, so the back page holds the same drag start as the fore page.
  forEachContent([&p](ILayer& l) { l.beginDrag(p); });
}

}  // namespace velmora
