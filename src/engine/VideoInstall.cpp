// The video unit's glue to the engine.
#include "engine/VideoInstall.h"

#include "engine/CVelmora.h"
#include "file/CVelmoraPackFile.h"
#include "script/CCaret.h"
#include "script/IFrameParticipant.h"
#include "video/CMoviePlayer.h"
#include "video/CVideoTags.h"

namespace velmora {

// The input role may be null. The "video" handler captures the shared pointer, and the same object
// is the frame participant in the Video slot and the video wait source. Each movie request gets a
// fresh CMoviePlayer.
std::shared_ptr<void> installVideo(CVelmora& engine) {
  if (!engine.stage()) return nullptr;
  auto video = std::make_shared<CVideoTags>(engine, *engine.stage(), engine.sharedLayerRecords(),
                                            std::make_shared<CVelmoraPackFileFactory>(), engine.roleInput());
  video->setMovieFactory([](IVideoLayer::Clock clock, int width, int height) -> std::unique_ptr<IVideoLayer> {
    return std::make_unique<CMoviePlayer>(std::move(clock), width, height);
  });
  engine.registerTag("video",
                     [video](CScriptBlock& block, bool replaying) { video->video(block, replaying); });
  engine.registerFrameParticipant(video.get(), FrameSlot::Video);
  engine.registerWaitSource(CCaret::kVideoWait, video.get());
  return video;
}

}  // namespace velmora
