// CVideoTags: layer videos (".mja" first, then Theora), the full-window movie and the
// per-frame step of both.
#include "video/CVideoTags.h"

#include "display/CAnimationTags.h"
#include "display/CVelmoraLayer.h"
#include "display/ILayerRecords.h"
#include "display/IStage.h"
#include "file/CFile.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "script/CScriptBlock.h"
#include "script/IRoleInput.h"
#include "script/IScriptHost.h"
#include "script/IScriptVariables.h"
#include "script/TagParameters.h"
#include "video/CMja.h"
#include "video/CTheora.h"
#include "video/CVideoImage.h"

namespace velmora {

namespace {

// Message texts written to the script log, followed by the file name and any decoder errors.
const char* const kFileNotFound = "指定されたファイルは見つかりません。";
const char* const kUnsupported = "指定されたファイルは非対応形式です。";

}  // namespace

// input may be null; stepMovie then never sees a skip.
CVideoTags::CVideoTags(IScriptHost& host, IStage& stage, std::shared_ptr<ILayerRecords> records,
                       std::shared_ptr<CFileFactory> files, IRoleInput* input)
    : m_host(host),
      m_stage(stage),
      m_records(std::move(records)),
      m_files(std::move(files)),
      m_input(input) {}

// Removes the movie's stage object only if a movie is still running.
CVideoTags::~CVideoTags() {
  if (m_movie) m_stage.setUiObject(kMovieObject, nullptr);
}

// The closure holds a raw pointer to the host, so it must not outlive the host. The time is cut to
// 32 bits; CTheora subtracts in unsigned arithmetic, so wraparound is harmless.
IVideoLayer::Clock CVideoTags::clock() const {
  IScriptHost* host = &m_host;
  return [host] { return static_cast<std::uint32_t>(host->now()); };
}

// A block with "id" plays in a layer; otherwise it is the full-window movie, which is skipped
// while the host is debug-skipping.
void CVideoTags::video(CScriptBlock& block, bool replaying) {
  if (block.has("id"))
    playLayer(block, replaying);
  else if (!m_host.debugSkipping())
    playMovie(block);
}

// Example: "op" tries "op", then "op.mja", then "op.ogv"; a zero result from open is taken as
// success.
std::shared_ptr<CFile> CVideoTags::openVideoFile(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const char* suffix : {"", ".mja", ".ogv"}) {
    auto file = m_files->create();
    if (file && !file->open((name + suffix).c_str())) return file;
  }
  return nullptr;
}

// Both decoders get the same file; each open returns false on success, and if both fail, both
// error texts are logged.
std::shared_ptr<IVideoLayer> CVideoTags::openLayerVideo(const CScriptBlock& block,
                                                        std::shared_ptr<CFile> file,
                                                        std::shared_ptr<ISurface> surface) {
  const bool loop = tagparam::givenAndOn(block, "loop");
  auto mja = std::make_shared<CMja>(clock());
  if (!mja->open(surface, file, loop)) return mja;
  auto theora = std::make_shared<CTheora>(clock());
  if (!theora->open(surface, file, loop)) return theora;
  m_host.logBlock(1, block, "%s (%s: %s / %s)", kUnsupported, file->name().c_str(), mja->error().c_str(),
                  theora->error().c_str());
  return nullptr;
}

void CVideoTags::playLayer(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.get("id");
  if (id.empty()) {
    m_host.logBlock(1, block, "%s", kFileNotFound);
    return;
  }
  // The old node and video under this id are removed first, so they stay removed even when opening
  // the new file fails.
  CAnimationTags::deleteNode(m_stage, *m_records, id, replaying);
  m_layerVideos.erase(id);
  auto file = openVideoFile(block.get("file"));
  if (!file) {
    m_host.logBlock(1, block, "%s (%s)", kFileNotFound, block.get("file").c_str());
    return;
  }
  const auto& renderer = m_stage.getRenderer();
  auto surface = renderer->createSurface();
  auto video = surface ? openLayerVideo(block, file, surface) : nullptr;
  if (!video) return;
  // Without "delaymargin" the video keeps its own default; CTheora's -1 never asks for catch-up.
  if (block.has("delaymargin")) video->setDelayMargin(tagparam::integer(block, "delaymargin"));
  // Reported after every video has stepped: the handler may run at once and replace layers.
  video->setFinishHandler([this, id] { m_finished.push_back(id); });
  auto image = std::make_shared<CVideoImage>(renderer, video, surface);
  image->setAnchorX(surface->getWidth() * 0.5f);
  image->setAnchorY(surface->getHeight() * 0.5f);
  const auto& root = m_stage.getRoot();
  root->setLayer(id, std::make_shared<CVelmoraLayer>(
                         root->getRenderer(), std::shared_ptr<IDisplayObject>(image), root->getReleaser()));
  // Only a weak reference is kept: the layer's CVideoImage owns the video, and update drops the
  // entry once it expires.
  m_layerVideos[id] = video;
  if (!replaying) m_records->setRecords(id, block);
}

void CVideoTags::playMovie(const CScriptBlock& block) {
  // A running movie ends without setting the skip variable.
  if (m_movie) endMovie(false);
  auto file = openVideoFile(block.get("file"));
  if (!file) {
    m_host.logBlock(1, block, "%s (%s)", kFileNotFound, block.get("file").c_str());
    return;
  }
  const auto& renderer = m_stage.getRenderer();
  auto surface = renderer->createSurface();
  std::shared_ptr<IVideoLayer> movie =
      m_movieFactory ? m_movieFactory(clock(), m_stage.getGameWidth(), m_stage.getGameHeight()) : nullptr;
  if (!surface || !movie) {
    m_host.logBlock(1, block, "%s (%s)", kUnsupported, block.get("file").c_str());
    return;
  }
  if (movie->open(surface, file, false)) {
    m_host.logBlock(1, block, "%s (%s: %s)", kUnsupported, file->name().c_str(), movie->error().c_str());
    return;
  }
  m_movie = movie;
  m_movieEnded = false;
  // 1 skips on decide, 2 on cancel; any other value cannot be skipped.
  m_movieSkip = block.has("skip") ? tagparam::integer(block, "skip") : 1;
  m_movie->setFinishHandler([this] { m_movieEnded = true; });
  m_stage.setUiObject(kMovieObject, std::make_shared<CVideoImage>(renderer, m_movie, surface));
  // endMovie restores the status only while it is still STATUS_VIDEO.
  m_host.setStatus(IScriptHost::STATUS_VIDEO);
}

void CVideoTags::update(std::uint32_t) {
  for (auto entry = m_layerVideos.begin(); entry != m_layerVideos.end();) {
    if (auto video = entry->second.lock()) {
      video->update();
      ++entry;
    } else {
      entry = m_layerVideos.erase(entry);
    }
  }
  // The list is swapped out before reporting, so finishes raised while reporting are kept for the
  // next update.
  std::vector<std::string> finished;
  finished.swap(m_finished);
  if (m_finishReporter)
    for (const std::string& id : finished) m_finishReporter(id);
  if (m_movie) stepMovie();
}

void CVideoTags::stepMovie() {
  // Skipping is checked before update, so a skipped movie does not advance another frame.
  const bool skipped = (m_movieSkip == 1 && m_input && m_input->roleDecided(IRoleInput::ROLE_DECIDE)) ||
                       (m_movieSkip == 2 && m_input && m_input->roleDecided(IRoleInput::ROLE_CANCEL));
  if (skipped) {
    endMovie(true);
    return;
  }
  m_movie->update();
  if (m_movieEnded) endMovie(false);
}

// The stage object also holds the movie through its CVideoImage until setUiObject clears it.
void CVideoTags::endMovie(bool skipped) {
  m_movie.reset();
  m_stage.setUiObject(kMovieObject, nullptr);
  if (skipped) m_host.variables().setInt("s.clickskip", 1);
  if (m_host.status() == IScriptHost::STATUS_VIDEO) m_host.restoreStatus();
}

// Drops every video without finish reports and without restoring the host status.
void CVideoTags::reset() {
  if (m_movie) {
    m_movie.reset();
    m_stage.setUiObject(kMovieObject, nullptr);
  }
  m_layerVideos.clear();
  m_finished.clear();
}

// Unknown or expired ids count as not waiting.
bool CVideoTags::stillWaiting(const std::string& id) {
  auto video = layerVideo(id);
  return video && video->isPlaying();
}

std::shared_ptr<IVideoLayer> CVideoTags::layerVideo(const std::string& id) const {
  auto found = m_layerVideos.find(id);
  return found == m_layerVideos.end() ? nullptr : found->second.lock();
}

}  // namespace velmora
