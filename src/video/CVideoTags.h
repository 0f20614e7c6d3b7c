// CVideoTags: the "video" tag and the video unit's frame step and wait source. With an
// "id" the tag makes a layer of that name showing a ".mja" or Theora video; without one
// the movie fills the window (scaled, keeping its aspect ratio) and the script waits in
// the video state until it ends or the player skips it as "skip" allows. Videos are
// stepped once a frame by update(); a layer deleted by the script takes its video along
// (the unit keeps only weak references). Every failure is logged and the script goes on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/IFrameParticipant.h"
#include "script/IWaitSource.h"
#include "video/IVideoLayer.h"

namespace velmora {

class CFileFactory;
class CScriptBlock;
class ILayerRecords;
class IRoleInput;
class IScriptHost;
class IStage;

class CVideoTags : public IFrameParticipant, public IWaitSource {
 public:
  // Makes the full-window player (nullptr: none available).
  // The movie is letterboxed into a picture of width x height (the game screen).
  using MovieFactory = std::function<std::unique_ptr<IVideoLayer>(IVideoLayer::Clock, int width, int height)>;
  // Reports the end of the video on layer id to whoever holds its handler.
  using FinishReporter = std::function<void(const std::string& id)>;

  CVideoTags(IScriptHost& host, IStage& stage, std::shared_ptr<ILayerRecords> records,
             std::shared_ptr<CFileFactory> files, IRoleInput* input);
  ~CVideoTags() override;

  void video(CScriptBlock& block, bool replaying);

  void setMovieFactory(MovieFactory factory) { m_movieFactory = std::move(factory); }
  void setFinishReporter(FinishReporter reporter) { m_finishReporter = std::move(reporter); }

  // IFrameParticipant: steps every video and the full-window movie.
  void update(std::uint32_t now) override;
  void reset() override;
  // IWaitSource: a wait on layer id lasts while its video plays; a skip leaves it playing.
  bool stillWaiting(const std::string& id) override;
  void skip(const std::string&) override {}

  // The video shown by layer id, nullptr when there is none.
  std::shared_ptr<IVideoLayer> layerVideo(const std::string& id) const;
  bool moviePlaying() const { return m_movie != nullptr; }

  // The id under which the full-window movie is drawn above the layers.
  static constexpr const char* kMovieObject = "~video";

 private:
  void playLayer(const CScriptBlock& block, bool replaying);
  void playMovie(const CScriptBlock& block);
  std::shared_ptr<CFile> openVideoFile(const std::string& name);
  std::shared_ptr<IVideoLayer> openLayerVideo(const CScriptBlock& block, std::shared_ptr<CFile> file,
                                              std::shared_ptr<ISurface> surface);
  void stepMovie();
  void endMovie(bool skipped);
  IVideoLayer::Clock clock() const;

  IScriptHost& m_host;
  IStage& m_stage;
  std::shared_ptr<ILayerRecords> m_records;
  std::shared_ptr<CFileFactory> m_files;
  IRoleInput* m_input;
  MovieFactory m_movieFactory;
  FinishReporter m_finishReporter;
  std::map<std::string, std::weak_ptr<IVideoLayer>> m_layerVideos;
  std::vector<std::string> m_finished;  // layers whose video ended in this step
  std::shared_ptr<IVideoLayer> m_movie;
  int m_movieSkip = 1;
  bool m_movieEnded = false;
};

}  // namespace velmora
