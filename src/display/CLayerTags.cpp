// CLayerTags: each tag validates everything it reads before it touches the tree, so a
// failure leaves both the tree and the layer records untouched. Image surfaces bound
// here are handed back to the surface manager by the node that shows them, or at once
// when the tag fails after binding.
#include "display/CLayerTags.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/TagValues.h"
#include "display/CLayer.h"
#include "display/CTweenSettings.h"
#include "display/CVelmoraLayer.h"
#include "display/DisplayProperties.h"
#include "display/IStage.h"
#include "display/LayerEvents.h"
#include "render/CPng.h"
#include "render/CSurfaceLock.h"
#include "render/CSurfaceManager.h"
#include "render/IGraphicsRenderer.h"
#include "save/CSaveStorage.h"
#include "script/CScriptBlock.h"
#include "script/IEventHost.h"
#include "script/IScriptStatus.h"
#include "script/IScriptVariables.h"

namespace velmora {

namespace {

// The messages below are passed to logBlock as "%s" arguments; only kSaveFailed is joined into a
// format string, in "lysave".
const char* const kFileNotFound = "指定されたファイルは見つからないか、非対応形式です。";
const char* const kLayerNotFound = "指定されたレイヤーが見つかりません。";
const char* const kNoSurface = "このレイヤーにはサーフェイスがありません。";
const char* const kBadParameters = "パラメータが不足しているか、間違っています。";
const char* const kBadSavePath = "保存先のファイル名が不正です。セーブデータの場所の中を指定してください。";
const char* const kSaveFailed = "ファイルに書き込めません。";

// Solid layers larger than this are refused: a script typo must not allocate gigabytes.
constexpr int kMaxSolidSide = 16384;
// A solid surface may have at most 16 * 1024 * 1024 = 16,777,216 pixels, so 4096 x 4096 passes
// while 16384 x 16384 is refused even though each side is within kMaxSolidSide.
constexpr long long kMaxSolidPixels = 16LL * 1024 * 1024;

// A whole decimal integer within [1, limit].
bool parseSize(const std::string& text, int limit, int& out) {
  // Returns true on failure, as parseColor does; out is written only on success. With a limit of
  // 16384, "0", "-3" and "20000" all fail and leave out unchanged.
  int value = 0;
  if (!tagvalue::wholeInteger(text, value) || value < 1 || value > limit) return true;
  out = value;
  return false;
}

// Four values separated by ","; a backslash takes the next character literally.
bool splitFour(const std::string& text, std::vector<std::string>& parts) {
  // Starts with one empty part, so "" gives one part, "a,b,c,d" gives four, and "a,,b,c" also
  // gives four with an empty second part.
  parts.assign(1, "");
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that is the last character has nothing to escape, so it falls through to the
    // else branch and is kept as a literal backslash.
    if (text[i] == '\\' && i + 1 < text.size())
      parts.back() += text[++i];
    else if (text[i] == ',')
      parts.emplace_back();
    else
      parts.back() += text[i];
  }
  // Returns true on failure, which is any count other than four, so callers test for false to
  // accept the value.
  return parts.size() != 4;
}

bool hasExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // Only a dot after the last slash or backslash counts: "save.d/shot" has no extension, while
  // "shot.bmp" and ".png" have one.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

CLayerTags::CLayerTags(IScriptStatus& host, IStage& stage, THooks hooks, CTweenRegistry& registry)
    : m_host(host), m_stage(stage), m_hooks(std::move(hooks)), m_registry(registry) {
  // The root is created by the stage, not by makeImageNode, so it gets its tween stopper here.
  watchTweens(*m_stage.getRoot());
}

CLayerTags::~CLayerTags() {
  // Drops any sequence that "tweenset" opened but no "/tweenset" closed.
  m_sequence.discard();
}

void CLayerTags::registerTags(const Registrar& registrar) {
  using Member = void (CLayerTags::*)(CScriptBlock&, bool);
  // "animedel" is an alias that runs the same handler as "lydel".
  const std::pair<const char*, Member> tags[] = {
      {"lyc", &CLayerTags::lyc},           {"lydel", &CLayerTags::lydel},
      {"animedel", &CLayerTags::lydel},    {"lyrename", &CLayerTags::lyrename},
      {"lyprop", &CLayerTags::lyprop},     {"lysave", &CLayerTags::lysave},
      {"slider", &CLayerTags::slider},     {"uidel", &CLayerTags::uidel},
      {"lytween", &CLayerTags::lytween},   {"lytweendel", &CLayerTags::lytweendel},
      {"tweenset", &CLayerTags::tweenset}, {"/tweenset", &CLayerTags::tweensetEnd},
  };
  for (const auto& tag : tags) {
    const Member member = tag.second;
    // Each wrapper captures this and the member pointer, so the registrar must not call a handler
    // after the unit is destroyed.
    registrar(tag.first,
              [this, member](CScriptBlock& block, bool replaying) { (this->*member)(block, replaying); });
  }
}

std::shared_ptr<CLayerTags> CLayerTags::install(IScriptStatus& host, IEventHost& events, IStage& stage,
                                                std::shared_ptr<CLayerRecords> records, THooks hooks) {
  // Hooks the caller left empty are filled in before they are moved into the unit; the debug-skip
  // default captures host by reference, so host must outlive the unit.
  if (!hooks.debugSkipping) hooks.debugSkipping = [&host] { return host.debugSkipping(); };
  if (!hooks.pointer) hooks.pointer = pointerOfLogicPass;
  // The registry argument is left out, so an installed unit uses CTweenRegistry::instance().
  auto tags = std::make_shared<CLayerTags>(host, stage, std::move(hooks));
  tags->useRecords(std::move(records));
  // The handlers share the unit, so it lives exactly as long as the engine's tag table.
  CLayerTags* unit = tags.get();
  // Every registered handler holds a copy of the shared pointer, which keeps the unit alive as
  // long as any handler stays registered with events.
  unit->registerTags([&events, tags](const std::string& name, TagHandler handler) {
    events.registerTag(name,
                       [tags, handler](CScriptBlock& block, bool replaying) { handler(block, replaying); });
  });
  return tags;
}

// Sliders follow the pointer of the stage's logic pass they are updated in; outside a
// pass (or with no input attached) nothing drags them.
CUISlider::TPointer CLayerTags::pointerOfLogicPass() {
  // A default pointer is returned outside a logic pass.
  CUISlider::TPointer pointer;
  const CLayerEventScope* scope = CLayerEventScope::current();
  if (!scope) return pointer;
  pointer.x = scope->screenPointer().x;
  pointer.y = scope->screenPointer().y;
  // down reports that the left button is held, and pressed reports only the pass in which it went
  // down.
  pointer.down = scope->pointer().leftDown;
  pointer.pressed = scope->pointer().leftDownEdge;
  return pointer;
}

bool CLayerTags::isValidId(const std::string& id) {
  // Rejects "", ".a", "a." and "a..b", which would have an empty component. "!" and "~x" pass
  // here, so callers check them separately.
  if (id.empty() || id.front() == '.' || id.back() == '.') return false;
  return id.find("..") == std::string::npos;
}

bool CLayerTags::parseColor(const std::string& text, std::uint32_t& argb, int& format) {
  tagvalue::TColour colour;
  if (tagvalue::colour(text, colour)) return true;
  argb = colour.argb;
  // Opaque colours get FORMAT_RGB and the others FORMAT_ARGB, so a solid layer carries an alpha
  // channel only when its colour needs one.
  format = colour.opaque ? ISurface::FORMAT_RGB : ISurface::FORMAT_ARGB;
  return false;
}

std::shared_ptr<CVelmoraLayer> CLayerTags::findNode(const std::string& id) const {
  // "!" is tested before isValidId, so it reaches the root even though it is not a dotted path.
  if (id == "!") return m_stage.getRoot();
  // Message layers ("~" and a name) belong to the text subsystem; none is reachable here.
  if (!isValidId(id) || id[0] == '~') return nullptr;
  // The result is empty when no layer is at id or when the layer found is not a CVelmoraLayer.
  return std::dynamic_pointer_cast<CVelmoraLayer>(m_stage.getRoot()->findLayer(id));
}

std::shared_ptr<IDisplayObject> CLayerTags::findMessageLayer(const std::string& id) const {
  // "~" alone names no layer. For "~msg" the stage is asked for "msg".
  if (!isMessageLayerId(id) || id.size() == 1) return nullptr;
  return m_stage.findMessageLayer(id.substr(1));
}

void CLayerTags::addTweenTo(const std::string& id, int tweenId) {
  if (!isMessageLayerId(id)) {
    if (auto node = findNode(id)) node->addTween(tweenId);
    return;
  }
  // operator[] creates an empty set on first use, so the first tween on a layer needs no setup.
  std::set<int>& tweens = m_messageLayerTweens[id];
  for (auto it = tweens.begin(); it != tweens.end();)
    it = m_registry.contains(*it) ? std::next(it) : tweens.erase(it);
  tweens.insert(tweenId);
}

bool CLayerTags::canPlace(const std::string& id) const {
  // "!" names the root, so a node placed under that name could never be addressed.
  if (!isValidId(id) || id[0] == '~' || id == "!") return false;
  // Each prefix before a dot is checked in turn: for "a.b.c" these are "a" and then "a.b".
  for (std::size_t dot = id.find('.'); dot != std::string::npos; dot = id.find('.', dot + 1)) {
    const auto node = m_stage.getRoot()->findLayer(id.substr(0, dot));
    // A missing ancestor ends the walk with success, because nothing deeper can exist to block the
    // path.
    if (!node) return true;
    // An existing ancestor that is not a group makes the id unplaceable, for example "img.child"
    // when "img" is an image layer.
    if (node->getKind() != CLayerSet::KIND_GROUP) return false;
  }
  return true;
}

void CLayerTags::watchTweens(CVelmoraLayer& node) {
  CTweenRegistry* registry = &m_registry;
  // The stopper captures the registry and not the unit, so calling it never touches CLayerTags.
  node.setTweenStopper([registry](int id) { registry->stop(id); });
}

void CLayerTags::releaseSurface(const std::shared_ptr<ISurface>& surface) {
  // A null surface is ignored, so failure paths can release whatever they have bound so far.
  if (surface) m_stage.getSurfaceManager().unbindSurface(surface);
}

// ---- lyc, lydel, lyrename ----

std::shared_ptr<ISurface> CLayerTags::makeSolidSurface(const CScriptBlock& block) {
  // All three of width, height and color are required; "lyc" falls back to this only when no file
  // is given or the file fails to bind.
  if (!block.has("width") || !block.has("height") || !block.has("color")) return nullptr;
  int width = 0, height = 0, format = 0;
  std::uint32_t argb = 0;
  // Each helper returns true on failure, so the first failing check ends the chain. The pixel
  // product is computed in long long, so it is compared without int overflow.
  if (parseSize(block.get("width"), kMaxSolidSide, width) ||
      parseSize(block.get("height"), kMaxSolidSide, height) ||
      static_cast<long long>(width) * height > kMaxSolidPixels ||
      parseColor(block.get("color"), argb, format))
    return nullptr;
  auto surface = m_stage.getRenderer()->createSurface();
  // A nonzero result from createPixels is treated as failure.
  if (!surface || surface->createPixels(width, height, format, 0)) return nullptr;
  surface->fill(argb);
  return surface;
}

std::shared_ptr<CVelmoraLayer> CLayerTags::makeImageNode(const std::shared_ptr<ISurface>& surface,
                                                         const std::shared_ptr<ISurface>& mask) {
  const auto& renderer = m_stage.getRenderer();
  std::shared_ptr<ILayer> image = createImageLayer(renderer);
  if (surface) {
    image->setSurface(surface);
    image->setMask(mask);
    // The anchor is put at the image centre: a 640 x 480 surface is anchored at (320, 240).
    image->setAnchorX(surface->getWidth() * 0.5f);
    image->setAnchorY(surface->getHeight() * 0.5f);
  }
  CSurfaceManager* manager = &m_stage.getSurfaceManager();
  // The node is given a callback that returns its surfaces to the surface manager, which is how
  // surfaces bound by "lyc" are handed back later.
  auto node = std::make_shared<CVelmoraLayer>(
      renderer, image, [manager](const std::shared_ptr<ISurface>& s) { manager->unbindSurface(s); });
  watchTweens(*node);
  return node;
}

void CLayerTags::lyc(CScriptBlock& block, bool replaying) {
  const std::string& id = block.get("id");
  // Placement is checked first, so a bad id such as "!" or one below an image layer fails before
  // any file is loaded.
  if (!canPlace(id)) {
    m_host.logBlock(1, block, "%s", kBadParameters);
    return;
  }
  if (m_hooks.debugSkipping && m_hooks.debugSkipping()) {
    // During a debug skip no file is loaded and the layer is still created, as an empty image node
    // with no surface, so later tags that address the id still find it.
    deleteNode(id, replaying);
    m_stage.getRoot()->setLayer(id, makeImageNode(nullptr, nullptr));
    if (!replaying) m_records->reset(id, block);
    return;
  }
  std::shared_ptr<ISurface> surface;
  if (block.has("file")) surface = m_stage.getSurfaceManager().bindSurface(block.get("file"));
  // A file that fails to bind falls back to the solid-colour parameters, so one error covers a
  // missing file and a bad size or colour alike.
  if (!surface) surface = makeSolidSurface(block);
  if (!surface) {
    m_host.logBlock(1, block, "%s", kFileNotFound);
    return;
  }
  std::shared_ptr<ISurface> mask;
  if (block.has("mask")) {
    mask = m_stage.getSurfaceManager().bindSurface(block.get("mask"));
    // The mask has to be a greyscale surface. On failure both surfaces are returned before
    // anything in the tree has changed.
    if (!mask || mask->getFormat() != ISurface::FORMAT_GREY) {
      m_host.logBlock(1, block, "%s", kFileNotFound);
      releaseSurface(mask);
      releaseSurface(surface);
      return;
    }
  }
  auto node = makeImageNode(surface, mask);
  // The old node goes only after the new one has been built, so a failed "lyc" leaves the existing
  // layer in place.
  deleteNode(id, replaying);
  m_stage.getRoot()->setLayer(id, node);
  // reset replaces the layer's records with this block, because the new layer makes earlier
  // property blocks meaningless.
  if (!replaying) m_records->reset(id, block);
}

void CLayerTags::deleteNode(const std::string& id, bool replaying) {
  std::map<std::string, std::shared_ptr<CLayerSet>> collected;
  // Collects id and everything below it, keyed by full id, so the records of the whole subtree can
  // be removed.
  m_stage.getRoot()->collectLayers(id, collected, "");
  // An absent id does nothing and logs nothing, which makes "lydel" of a missing layer silent.
  if (collected.empty()) return;
  m_stage.getRoot()->setLayer(id, nullptr);
  if (replaying) return;
  for (const auto& entry : collected) m_records->remove(entry.first);
}

std::string CLayerTags::currentId(const CLayerSet& node) const {
  std::map<std::string, std::shared_ptr<CLayerSet>> all;
  // Walks the entire tree and compares addresses, so the cost grows with the number of layers. It
  // is used only when a tween with a delete-on-end completion finishes.
  m_stage.getRoot()->collectLayers("", all, "");
  for (const auto& entry : all)
    if (entry.second.get() == &node) return entry.first;
  return std::string();
}

void CLayerTags::lydel(CScriptBlock& block, bool replaying) {
  const std::string& id = block.get("id");
  // A malformed id is ignored without a log entry.
  if (!isValidId(id)) return;
  deleteNode(id, replaying);
}

void CLayerTags::lyrename(CScriptBlock& block, bool replaying) {
  const std::string& id = block.get("id");
  const std::string& to = block.get("to");
  auto node = findNode(id);
  // The root cannot be renamed.
  if (!node || id == "!") {
    m_host.logBlock(1, block, "%s", kLayerNotFound);
    return;
  }
  // A target inside the layer's own subtree is refused: moving "a" to "a.b" fails, while "ab" is
  // accepted because the test requires id followed by a dot.
  if (!canPlace(to) || to.compare(0, id.size() + 1, id + ".") == 0) {
    m_host.logBlock(1, block, "%s", kBadParameters);
    return;
  }
  // Renaming a layer to its own id is a no-op after validation, so its records are not touched.
  if (to == id) return;
  auto root = m_stage.getRoot();
  // The node is detached before the target is cleared and reattached under the new id.
  root->setLayer(id, nullptr);
  // A node already at the target goes as "lydel" takes it, records of its subtree too.
  deleteNode(to, replaying);
  root->setLayer(to, node);
  // While replaying, the records already hold the old ids and are left alone, like the tree edits
  // in the other tags.
  if (!replaying) m_records->rename(id, to);
}

// ---- lyprop ----

void CLayerTags::applyNodeProperties(CVelmoraLayer& node, const CScriptBlock& block) {
  node.applyProperties(block.parameters());
  // alpha is on a 0 to 255 scale: "128" gives a factor of about 0.502.
  if (block.has("alpha")) node.setAlphaFactor(parseLeadingNumber(block.get("alpha")) / 255.0f);
  auto backImage = std::dynamic_pointer_cast<ILayer>(node.getBackPage());
  // The image-only properties below apply only to image nodes whose back page really is an ILayer.
  const bool image = node.getKind() == CLayerSet::KIND_IMAGE && backImage;
  if (image && block.has("clickablethreshold"))
    backImage->setClickableThreshold(tagvalue::integer(block.get("clickablethreshold")));
  if (image && block.has("draggable")) backImage->setDraggable(tagvalue::flag(block.get("draggable")));
  std::vector<std::string> parts;
  // dragarea is applied only when it splits into exactly four values; any other count is skipped
  // silently.
  if (image && block.has("dragarea") && !splitFour(block.get("dragarea"), parts)) {
    backImage->setDragArea(TRect<float>::fromEdges(parseLeadingNumber(parts[0]), parseLeadingNumber(parts[1]),
                                                   parseLeadingNumber(parts[2]),
                                                   parseLeadingNumber(parts[3])));
  }
  if (node.getKind() == CLayerSet::KIND_GROUP && block.has("intermediate_render")) {
    const std::string& value = block.get("intermediate_render");
    // "0" turns intermediate rendering off. "1" selects ARGB and "2" RGB; any other value turns it
    // on and keeps the current mode.
    if (value == "0") {
      node.setIntermediateRender(false);
    } else {
      if (value == "1") node.setIntermediateMode(ISurface::FORMAT_ARGB);
      if (value == "2") node.setIntermediateMode(ISurface::FORMAT_RGB);
      node.setIntermediateRender(true);
    }
  }
}

void CLayerTags::lyprop(CScriptBlock& block, bool replaying) {
  const std::string& id = block.get("id");
  if (isMessageLayerId(id)) {
    // A message layer takes the display properties alone.
    auto layer = findMessageLayer(id);
    if (!layer) {
      m_host.logBlock(1, block, "%s", kLayerNotFound);
      return;
    }
    // Records are appended rather than reset, so every "lyprop" is replayed in order on load.
    applyDisplayProperties(*layer, block.parameters());
    if (!replaying) m_records->append(id, block);
    return;
  }
  auto node = findNode(id);
  if (!node) {
    m_host.logBlock(1, block, "%s", kLayerNotFound);
    return;
  }
  std::shared_ptr<ISurface> mask;
  if (block.has("intermediate_render_mask")) {
    // The mask is bound before any property is applied, so a missing file leaves the node
    // unchanged.
    mask = m_stage.getSurfaceManager().bindSurface(block.get("intermediate_render_mask"));
    if (!mask) {
      m_host.logBlock(1, block, "%s", kFileNotFound);
      return;
    }
  }
  applyNodeProperties(*node, block);
  // On a group the mask becomes the intermediate-render mask; on any other node it goes on the
  // back image.
  if (mask && node->getKind() == CLayerSet::KIND_GROUP) {
    node->setIntermediateMask(mask);
  } else if (mask) {
    auto backImage = std::dynamic_pointer_cast<ILayer>(node->getBackPage());
    if (backImage) backImage->setMask(mask);
    // When the back image did not keep the mask, it is released here instead of leaking its
    // binding.
    if (!backImage || backImage->getMask() != mask) releaseSurface(mask);
  }
  if (!replaying) m_records->append(id, block);
}

// ---- lysave ----

void CLayerTags::lysave(CScriptBlock& block, bool) {
  auto node = findNode(block.get("id"));
  if (!node) {
    m_host.logBlock(1, block, "%s", kLayerNotFound);
    return;
  }
  const std::shared_ptr<ISurface> surface = node->getSurface();
  if (!surface) {
    m_host.logBlock(1, block, "%s", kNoSurface);
    return;
  }
  std::string name = block.get("file");
  if (!CSaveStorage::isValidName(name)) {
    m_host.logBlock(1, block, "%s", kBadSavePath);
    return;
  }
  // A name without an extension is saved as PNG: "shot" becomes "shot.png".
  if (!hasExtension(name)) name += ".png";
  std::vector<std::uint8_t> bytes;
  bytes.reserve(102400);
  bool encodeFailed;
  {
    // The surface stays locked only while it is encoded; the file is written after the lock is
    // released.
    CSurfaceLock lock(*surface);
    encodeFailed = CPng::savePng(*surface, bytes, 6);
  }
  // An encoding failure is reported with the no-surface message.
  if (encodeFailed) {
    m_host.logBlock(1, block, "%s", kNoSurface);
    return;
  }
  // The path is joined instead of switching the process's directory, which other
  // threads (the surface loader) rely on.
  std::string error;
  // write returns true on failure and fills error, which is appended to the log entry.
  if (CSaveStorage(m_hooks.saveDataPath, m_host.charset()).write(name, bytes.data(), bytes.size(), error))
    m_host.logBlock(1, block, (std::string(kSaveFailed) + " (%s)").c_str(), error.c_str());
}

// ---- slider, uidel ----

void CLayerTags::slider(CScriptBlock& block, bool) {
  // A width parameter makes the slider horizontal; otherwise height is required and the slider is
  // vertical.
  const bool horizontal = block.has("width");
  const bool complete = block.has("id") && !block.get("id").empty() && (horizontal || block.has("height")) &&
                        block.has("x") && block.has("y") && block.has("background_path") &&
                        block.has("controller_path") && block.has("var_min") && block.has("var_max") &&
                        block.has("var_name") && block.has("onslide");
  if (!complete) {
    m_host.logBlock(1, block, "%s", kBadParameters);
    return;
  }
  CSurfaceManager& manager = m_stage.getSurfaceManager();
  auto background = manager.bindSurface(block.get("background_path"));
  // The knob is bound only when the background bound, so when either fails at most the background
  // has to be released.
  auto knob = background ? manager.bindSurface(block.get("controller_path")) : nullptr;
  if (!background || !knob) {
    releaseSurface(background);
    m_host.logBlock(1, block, "%s", kBadParameters);
    return;
  }
  const auto& renderer = m_stage.getRenderer();
  auto backgroundLayer = createImageLayer(renderer);
  auto knobLayer = createImageLayer(renderer);
  backgroundLayer->setSurface(background);
  knobLayer->setSurface(knob);
  CUISlider::TSettings settings;
  settings.x = parseLeadingNumber(block.get("x"));
  settings.y = parseLeadingNumber(block.get("y"));
  settings.horizontal = horizontal;
  settings.varMin = tagvalue::integer(block.get("var_min"));
  settings.varMax = tagvalue::integer(block.get("var_max"));
  // The slider starts at the current value of var_name.
  settings.initialValue = m_host.variables().getInt(block.get("var_name"));
  IScriptVariables* variables = &m_host.variables();
  // The sink stops writing the variable once the unit is destroyed, because the slider may outlive
  // it.
  std::weak_ptr<int> alive = m_alive;
  const std::string target = block.get("onslide");
  auto sink = [variables, alive, target](int value) {
    // Values are written to the variable named by onslide, not to var_name.
    if (!alive.expired()) variables->setInt(target, value);
  };
  // The slider's images go back to the surface manager when it is dropped.
  struct Owned : CUISlider {
    using CUISlider::CUISlider;
    CSurfaceManager* manager = nullptr;
    // The destructor unbinds both surfaces, so removing or replacing the UI object is what returns
    // its images to the surface manager.
    ~Owned() override {
      manager->unbindSurface(getBackground()->getSurface());
      manager->unbindSurface(getKnob()->getSurface());
    }
  };
  auto object = std::make_shared<Owned>(backgroundLayer, knobLayer, settings, m_hooks.pointer, sink);
  // manager is set right after construction, before the stage holds the object.
  object->manager = &manager;
  m_stage.setUiObject(block.get("id"), object);
}

void CLayerTags::uidel(CScriptBlock& block, bool) {
  // Setting the id to null drops the slider; if nothing else holds it, its destructor unbinds its
  // surfaces.
  m_stage.setUiObject(block.get("id"), nullptr);
}

// ---- tweens ----

void CLayerTags::recordTween(const CScriptBlock& block, const CTweenSettings& settings) {
  const std::string& id = block.get("id");
  // Some settings are recorded as the "lytween" block itself. The others are recorded as a
  // synthesized "lyprop" that sets the property to settings.recordValue().
  if (settings.recordsItself()) {
    m_records->append(id, block);
    return;
  }
  // The synthesized block keeps the source block's line and file.
  CScriptBlock record("lyprop", block.line());
  record.setFile(block.file());
  record.set("id", id);
  record.set(settings.propertyName(), settings.recordValue());
  m_records->append(id, record);
}

void CLayerTags::lytween(CScriptBlock& block, bool replaying) {
  const std::string id = block.get("id");
  auto node = findNode(id);
  auto messageLayer = findMessageLayer(id);
  // The id may name a layer node or a "~name" message layer; the node is preferred when building
  // the setter.
  if (!node && !messageLayer) {
    m_host.logBlock(1, block, "%s", kLayerNotFound);
    return;
  }
  const CTweenSettings settings = CTweenSettings::read(block.parameters());
  if (settings.property() == TWEEN_NONE) {
    m_host.logBlock(1, block, "%s", kBadParameters);
    return;
  }
  // An easing warning is logged and the tween still runs.
  const std::string warning = settings.easingWarning();
  if (!warning.empty()) m_host.logBlock(1, block, "%s", warning.c_str());

  // Inside "tweenset" the tween is queued in the sequence instead of starting now.
  const bool queued = m_sequence.isOpen();
  std::weak_ptr<int> alive = m_alive;
  IScriptStatus* host = &m_host;
  // Resumes the script only when it is still waiting, so a later status change made elsewhere is
  // not overridden.
  auto endWait = [alive, host] {
    if (!alive.expired() && host->status() == IScriptStatus::STATUS_WAIT)
      host->setStatus(IScriptStatus::STATUS_RUN);
  };
  // The node is deleted wherever it is by then: "lyrename" may have moved it, and the
  // old id may name another layer.
  std::weak_ptr<CVelmoraLayer> target = node;
  // Looks the node up by identity when the tween ends and deletes it there, with its records; a
  // dead unit or a node already gone ends the callback.
  auto deleteAtEnd = [alive, this, target] {
    const auto current = target.lock();
    if (alive.expired() || !current) return;
    const std::string at = currentId(*current);
    if (!at.empty()) deleteNode(at, false);
  };
  auto setter = node ? makePropertySetter(node, settings.property())
                     : makePropertySetter(messageLayer, settings.property());
  // A sequence only starts at "/tweenset", which a waiting script never reaches.
  const bool waits = settings.completion() == CTweenSettings::COMPLETE_SYNC && !queued;
  auto completion = settings.makeCompletion(
      waits ? CTweenSettings::Callback(endWait) : CTweenSettings::Callback(), deleteAtEnd, m_registry);
  auto tween = settings.makeTween(setter, completion);
  // A tween that starts now jumps to its from value at once; a queued one keeps the current value
  // until the sequence runs.
  if (!queued) setter(static_cast<float>(settings.from()));
  const int tweenId = m_sequence.start(std::move(tween), id, m_registry);
  // A non-positive id is not noted; a queued tween is noted by "/tweenset" instead.
  if (tweenId > 0) addTweenTo(id, tweenId);
  if (waits) m_host.setStatus(IScriptStatus::STATUS_WAIT);
  if (!replaying) recordTween(block, settings);
}

void CLayerTags::lytweendel(CScriptBlock& block, bool replaying) {
  const std::string& id = block.get("id");
  auto node = findNode(id);
  if (!node && !findMessageLayer(id)) {
    m_host.logBlock(1, block, "%s", kLayerNotFound);
    return;
  }
  std::vector<int> ids;
  if (node) {
    // The ids are copied first because removeTween changes the set being read.
    ids.assign(node->getTweens().begin(), node->getTweens().end());
    for (int tweenId : ids) node->removeTween(tweenId);
  } else if (auto found = m_messageLayerTweens.find(id); found != m_messageLayerTweens.end()) {
    ids.assign(found->second.begin(), found->second.end());
    m_messageLayerTweens.erase(found);
  }
  // finishEach is called with the copied ids, after the node has forgotten them.
  m_registry.finishEach(ids);
  // Every "lytween" record of the layer is removed, so a load does not restart tweens that were
  // cancelled.
  if (!replaying) m_records->removeTag(id, "lytween");
}

void CLayerTags::tweenset(CScriptBlock&, bool) {
  // Later "lytween" tags queue into the sequence until "/tweenset".
  m_sequence.open();
}

void CLayerTags::tweensetEnd(CScriptBlock&, bool) {
  std::vector<std::string> ids;
  // close fills ids with the layers that the queued tweens address; a non-positive result means
  // nothing was started.
  const int tweenId = m_sequence.close(m_registry, ids);
  if (tweenId <= 0) return;
  // The whole sequence is noted under each of those layers, so "lytweendel" on any of them ends
  // it.
  for (const std::string& id : ids) addTweenTo(id, tweenId);
}

}  // namespace velmora
