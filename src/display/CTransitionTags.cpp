// The transition and screenshot tags. The pixel work (tiling rule images, scaling
// captures, encoding PNG) is done in the render library; this unit drives the stage's
// transition state, the transition tween and the script status.
#include "display/CTransitionTags.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "display/CTweenRegistry.h"
#include "display/IStage.h"
#include "display/TTween.h"
#include "render/CPng.h"
#include "render/CSurface.h"
#include "render/CSurfaceManager.h"
#include "render/IGraphicsRenderer.h"
#include "render/SurfaceScale.h"
#include "save/CSaveStorage.h"
#include "script/CCaret.h"
#include "script/CScriptBlock.h"
#include "script/IScriptHost.h"
#include "script/IScriptVariables.h"
#include "script/TagParameters.h"

namespace velmora {

namespace {

// Messages logged with the block of the tag that failed.
const char* const kBadParameter = "不正なパラメータです。";
const char* const kRuleUnreadable = "エクスターナルトランジション用のルール画像が読み込めません。";
const char* const kRuleNotGrey =
    "エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。";
const char* const kNoCapture = "takessタグを実行せずにsavessタグが実行されました。";
const char* const kCannotWrite = "書き込み先ファイルが作成できません。";

// PNG files are built in memory from a buffer of this size.
constexpr std::size_t kInitialPngBuffer = 102400;

// Example: save/shot.png has an extension. save.d/shot does not, because its last dot comes before
// the last separator, so it gets .png appended.
bool hasExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t separator = name.find_last_of("/\\");
  return dot != std::string::npos && (separator == std::string::npos || dot > separator);
}

}  // namespace

CTransitionTags::CTransitionTags(IScriptHost& host, IStage& stage, SaveDirectory saveDirectory,
                                 CTweenRegistry& tweens)
    : m_host(host), m_stage(stage), m_saveDirectory(std::move(saveDirectory)), m_tweens(tweens) {}

CTransitionTags::~CTransitionTags() {
  // The tween's calls point at this object.
  if (m_tweenId != 0) m_tweens.stop(m_tweenId);
}

void CTransitionTags::registerTags(const Register& add) {
  add("flip", [this](CScriptBlock& block, bool) { flip(block); });
  add("trans", [this](CScriptBlock& block, bool) { trans(block); });
  add("takess", [this](CScriptBlock& block, bool) { takess(block); });
  add("savess", [this](CScriptBlock& block, bool) { savess(block); });
}

// ---- flip and trans ----

void CTransitionTags::flip(CScriptBlock&) {
  // flip and trans do nothing while the host is debug skipping.
  if (m_host.debugSkipping()) return;
  endRunningTransition();
  m_stage.commit();
}

void CTransitionTags::trans(CScriptBlock& block) {
  if (m_host.debugSkipping()) return;
  const std::string type = block.get("type");
  // Any type other than 0, 1 or 2 is ignored and leaves the running transition alone.
  if (type != "0" && type != "1" && type != "2") return;
  endRunningTransition();
  if (type == "0") {
    // Type 0 commits at once and holds the script for one frame only.
    m_stage.commit();
    waitOneFrame();
    return;
  }
  const int time = tagparam::integer(block, "time");
  if (type == "1") {
    startCrossFade(time);
  } else if (startRule(block, time)) {
    return;
  }
  waitForTransition(block);
}

void CTransitionTags::startCrossFade(int time) {
  const std::shared_ptr<ILayer> layer = m_stage.getTransitionLayer();
  m_stage.setTransitionState(1);
  auto tween =
      std::make_unique<TTween<float>>([layer](float alpha) { layer->setAlpha(alpha); }, 0.0, 1.0, time);
  tween->setOnComplete([this] { endTransition(); });
  // The tween moves alpha from 0 to 1 over time; setting 0 now keeps the back pages hidden until
  // its first update.
  layer->setAlpha(0.0f);
  m_tweenId = m_tweens.add(std::move(tween));
}

bool CTransitionTags::startRule(CScriptBlock& block, int time) {
  if (prepareRuleSurface(block)) return true;
  int vague = tagparam::integer(block, "vague");
  // Vague is clamped to 0..255, and the step runs from -vague to 255 + vague; with vague 64 that
  // is -64 to 319.
  vague = vague < 0 ? 0 : vague > 255 ? 255 : vague;
  m_stage.getTransitionLayer()->setAlpha(1.0f);
  m_stage.setTransitionState(2);
  m_stage.setRuleTransition(vague, -vague);
  IStage& stage = m_stage;
  auto tween = std::make_unique<TTween<int>>(
      [&stage, vague](int step) { stage.setRuleTransition(vague, step); }, -vague, 255 + vague, time);
  tween->setOnComplete([this] { endTransition(); });
  m_tweenId = m_tweens.add(std::move(tween));
  return false;
}

// The rule image becomes the game-sized rule surface, tiled when its size differs.
bool CTransitionTags::prepareRuleSurface(CScriptBlock& block) {
  std::shared_ptr<ISurface> rule = m_stage.getRenderer()->createSurface();
  // loadImage returns true on failure, and an image of zero width or height is treated as
  // unreadable too.
  if (!rule || m_stage.loadImage(*rule, block.get("rule")) || rule->getWidth() < 1 || rule->getHeight() < 1) {
    m_host.logBlock(1, block, kRuleUnreadable);
    return true;
  }
  if (rule->getFormat() != ISurface::FORMAT_GREY) {
    m_host.logBlock(1, block, kRuleNotGrey);
    return true;
  }
  const int width = m_stage.getGameWidth(), height = m_stage.getGameHeight();
  // A rule image already at the game size is used as loaded; any other size is tiled into a new
  // grey surface of the game size.
  if (rule->getWidth() == width && rule->getHeight() == height) {
    m_stage.setRuleSurface(rule);
    return false;
  }
  std::shared_ptr<ISurface> tiled = m_stage.getRenderer()->createSurface();
  if (tiled->createPixels(width, height, ISurface::FORMAT_GREY, 0) || tileSurface(*rule, *tiled)) {
    m_host.logBlock(1, block, kRuleUnreadable);
    return true;
  }
  m_stage.setRuleSurface(tiled);
  return false;
}

void CTransitionTags::waitForTransition(const CScriptBlock& block) {
  // A locked status is left as it is, so the transition runs without holding the script.
  if (m_host.status() == IScriptHost::STATUS_LOCKED) return;
  const std::string input = block.has("input") ? block.get("input") : "1";
  // Input 1 (the default), or 2 while skipping, sets the transition status, which finishTransition
  // can end early; any other input waits for the whole tween.
  const bool endsEarly = input == "1" || (input == "2" && m_host.skipping());
  m_host.setStatus(endsEarly ? IScriptHost::STATUS_TRANSITION : IScriptHost::STATUS_WAIT);
}

// A wait of zero length started now: the script goes on with the next frame.
void CTransitionTags::waitOneFrame() {
  if (m_host.status() == IScriptHost::STATUS_LOCKED) return;
  CCaret& caret = m_host.caret();
  caret.waitTime = true;
  // The deadline is the current time, but 0 becomes 1, because endTransition treats a deadline of
  // 0 as no deadline.
  caret.waitDeadline = m_host.now() != 0 ? m_host.now() : 1;
  m_host.setStatus(IScriptHost::STATUS_WAIT);
}

void CTransitionTags::finishTransition() {
  if (m_tweenId == 0) return;
  // The flag is set before finishing, since finishing runs the completion call that commits the
  // pages.
  m_host.variables().setInt("s.clickskip", 1);
  m_tweens.finish(m_tweenId);
}

// A tag run by an event handler while a transition waits ends that transition first, so
// the wait it holds is released.
void CTransitionTags::endRunningTransition() {
  // Finishing runs the tween's completion call, which commits the pages before the new tag goes
  // on.
  if (m_tweenId != 0) m_tweens.finish(m_tweenId);
}

void CTransitionTags::endTransition() {
  // The id is cleared first, so transitionRunning is false and no later call finishes this tween
  // again.
  m_tweenId = 0;
  m_stage.commit();
  const int status = m_host.status();
  if (status == IScriptHost::STATUS_TRANSITION || status == IScriptHost::STATUS_WAIT) {
    // A wait with no condition of its own is the transition's; its end resumes the script.
    CCaret& caret = m_host.caret();
    // A plain wait status is restored only when the caret has no wait flag and no deadline;
    // otherwise the wait belongs to another condition and stays.
    if (status == IScriptHost::STATUS_TRANSITION || (!caret.anyWaitFlag() && caret.waitDeadline == 0))
      m_host.restoreStatus();
  }
}

// ---- screenshots ----

void CTransitionTags::takess(CScriptBlock&) {
  // The capture's result is not used here; savess checks only that the screenshot has a size.
  m_stage.takeScreenshot();
}

void CTransitionTags::savess(CScriptBlock& block) {
  // Width and height default to the game size.
  const int width = block.has("width") ? tagparam::integer(block, "width") : m_stage.getGameWidth();
  const int height = block.has("height") ? tagparam::integer(block, "height") : m_stage.getGameHeight();
  if (width < 1 || height < 1) {
    m_host.logBlock(1, block, kBadParameter);
    return;
  }
  ISurface& shot = m_stage.getScreenshot();
  if (shot.getWidth() < 1 || shot.getHeight() < 1) {
    m_host.logBlock(1, block, kNoCapture);
    return;
  }
  std::string name = block.get("file");
  if (!CSaveStorage::isValidName(name)) {
    m_host.logBlock(1, block, kBadParameter);
    return;
  }
  if (!hasExtension(name)) name += ".png";

  // The game area only: the bars beside (or above and below) it are left out.
  const TPoint<float> offset = m_stage.getScreenshotOffset();
  // Example: a 1280x800 capture with offset 106.7, 0 gives marginX 107 and a 1066x800 area
  // starting at x 107.
  const int marginX = static_cast<int>(std::floor(offset.x + 0.5f));
  const int marginY = static_cast<int>(std::floor(offset.y + 0.5f));
  const TRect<int> area(marginX, marginY, shot.getWidth() - 2 * marginX, shot.getHeight() - 2 * marginY);
  CSurface scaled;
  std::vector<std::uint8_t> png;
  png.reserve(kInitialPngBuffer);
  // Both the scaling to width x height and the PNG encoding report failure with true.
  if (scaleSurfaceBilinear(shot, area, scaled, width, height) || CPng::savePng(scaled, png, 9)) {
    m_host.logBlock(1, block, kBadParameter);
    return;
  }
  if (writeSaveFile(block, name, png)) return;
  // Any cached surface for this file is dropped, so a later load of the same name reads the new
  // file.
  m_stage.getSurfaceManager().removeFromCache(name);
}

bool CTransitionTags::writeSaveFile(CScriptBlock& block, const std::string& name,
                                    const std::vector<unsigned char>& bytes) {
  // Without a directory callback, the empty directory is used.
  const std::string directory = m_saveDirectory ? m_saveDirectory() : std::string();
  std::string error;
  // write returns true on failure and fills error, which is appended to the logged message.
  if (CSaveStorage(directory, m_host.charset()).write(name, bytes.data(), bytes.size(), error)) {
    m_host.logBlock(1, block, (std::string(kCannotWrite) + " (%s)").c_str(), error.c_str());
    return true;
  }
  return false;
}

}  // namespace velmora
