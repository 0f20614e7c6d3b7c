// Theora layers: frames by time on the worker, the end and loops, the picture offset,
// the mask companion, frame skipping under a delay margin, bad streams.
#include "video/CTheora.h"

#include <gtest/gtest.h>

#include "VideoTestSupport.h"
#include "render/CSurface.h"

namespace velmora::test {
namespace {

// Each colour is one frame, in this order, so at the default 10 fps a frame is recognised by its
// colour and by its 100 ms slot.
const std::vector<TRgb> kFourColours = {kRed, kGreen, kBlue, kWhite};

class TheoraTest : public ::testing::Test {
 protected:
  // Opens the named bytes through a file in the temporary folder; the clock reads the member now
  // and the finish handler counts into finishes. A nonzero result of open counts as a failure and
  // gives a null pointer.
  std::unique_ptr<CTheora> play(const std::string& name, const Bytes& bytes, bool loop) {
    auto video = std::make_unique<CTheora>([this] { return now; });
    video->setFinishHandler([this] { ++finishes; });
    if (video->open(surface, openFile(folder.write(name, bytes)), loop)) {
      ADD_FAILURE() << video->error();
      return nullptr;
    }
    return video;
  }
  // Moves the clock to time, lets the layer update, then samples the surface, which the layer
  // draws into.
  TPixel at(std::uint32_t time, IVideoLayer& video, int x = 4, int y = 4) {
    now = time;
    video.update();
    return pixelAt(*surface, x, y);
  }

  TempFolder folder;
  std::shared_ptr<CSurface> surface = std::make_shared<CSurface>();
  std::uint32_t now = 500;
  int finishes = 0;
};

TEST_F(TheoraTest, ShowsEachFrameAtItsTimeAndReportsTheEndAfterTheLast) {
  // With 1 every frame is a keyframe; with 64 only the first is, so the later frames must be
  // decoded from the ones before them.
  for (int keyframeEvery : {1, 64}) {
    TTheoraSpec spec;
    spec.keyframeEvery = keyframeEvery;
    finishes = 0;
    auto video = play("a.ogv", makeTheora(spec, kFourColours), false);
    ASSERT_TRUE(video);
    EXPECT_EQ(surface->getWidth(), 32);
    EXPECT_EQ(surface->getHeight(), 16);
    EXPECT_EQ(surface->getFormat(), ISurface::FORMAT_ARGB);
    const TPixel first = pixelAt(*surface, 4, 4);
    EXPECT_TRUE(near(first, kRed)) << first.r << "," << first.g << "," << first.b;
    EXPECT_EQ(first.a, 255);
    const struct {
      std::uint32_t time;
      TRgb colour;
    } steps[] = {{500, kRed}, {599, kRed}, {600, kGreen}, {650, kGreen}, {700, kBlue}, {899, kWhite}};
    for (const auto& step : steps) {
      const TPixel pixel = at(step.time, *video);
      EXPECT_TRUE(near(pixel, step.colour))
          << step.time << ": " << pixel.r << "," << pixel.g << "," << pixel.b;
    }
    EXPECT_EQ(finishes, 0);
    EXPECT_TRUE(video->isPlaying());
    // Four frames of 100 ms from 500 ms end at 900: the last frame stays on the surface and the
    // finish handler runs once.
    EXPECT_TRUE(near(at(900, *video), kWhite));
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(video->isPlaying());
    // A later update must not report the end a second time.
    at(2000, *video);
    EXPECT_EQ(finishes, 1);
  }
}

TEST_F(TheoraTest, LoopingStartsOverAndNeverFinishes) {
  auto video = play("loop.ogv", makeTheora(TTheoraSpec(), kFourColours), true);
  ASSERT_TRUE(video);
  std::uint32_t time = 500;
  for (int cycle = 0; cycle < 3; ++cycle)
    for (const TRgb& colour : kFourColours) {
      // Sampling 50 ms into each slot, across three full cycles, shows that the clock restarts
      // after the fourth frame.
      EXPECT_TRUE(near(at(time + 50, *video), colour)) << "cycle " << cycle;
      time += 100;
    }
  EXPECT_EQ(finishes, 0);
  EXPECT_TRUE(video->isPlaying());
}

TEST_F(TheoraTest, ReadsThePictureAtItsOffsetInsideTheCodedFrame) {
  TTheoraSpec spec;
  spec.pictureX = 6;
  spec.pictureY = 4;
  spec.padding = kGreen;
  // The coded frame becomes 48 by 32 (see makeTheora), with the 32 by 16 red picture at (6, 4)
  // inside green padding.
  auto video = play("offset.ogv", makeTheora(spec, {kRed}), false);
  ASSERT_TRUE(video);
  EXPECT_EQ(surface->getWidth(), 32);
  // The picture's corners sit next to the padding, so the wider tolerance allows for coding error
  // at the edge while still ruling out green.
  for (auto [x, y] : {std::pair{1, 1}, {30, 1}, {1, 14}, {30, 14}})
    EXPECT_TRUE(near(pixelAt(*surface, x, y), kRed, 40)) << x << "," << y;
}

TEST_F(TheoraTest, CompanionMaskVideoGivesTheAlpha) {
  // Only written to the folder, never opened directly: the layer is expected to find it from the
  // name "logo.ogv" and use its black and white frames as alpha.
  folder.write("logo_m.ogv", makeTheora(TTheoraSpec(), {kBlack, kWhite, kBlack, kWhite}));
  auto video = play("logo.ogv", makeTheora(TTheoraSpec(), kFourColours), false);
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->hasMaskVideo());
  EXPECT_LE(at(500, *video).a, 8);
  EXPECT_GE(at(600, *video).a, 247);
  EXPECT_LE(at(700, *video).a, 8);
}

// At 30 fps a two-second stall lags 60 frames. A negative margin is expected to request one frame,
// and a margin of 100 thirty-one: the 30 frames of one second plus the frame shown.
TEST_F(TheoraTest, DelayMarginSkipsUpToOneSecondOfFramesAfterAStall) {
  TTheoraSpec spec;
  spec.fps = 30;
  spec.width = 16;
  const std::vector<TRgb> frames(120, kBlue);
  for (int margin : {-1, 100}) {
    auto video = play("stall.ogv", makeTheora(spec, frames), false);
    ASSERT_TRUE(video);
    video->setDelayMargin(margin);
    at(500, *video);
    const long long before = video->framesRequested();
    at(2500, *video);  // a stall of two seconds
    EXPECT_EQ(video->framesRequested() - before, margin < 0 ? 1 : 31) << margin;
  }
}

TEST_F(TheoraTest, RefusesStreamsWithoutFramesAndEndsCutStreams) {
  const Bytes whole = makeTheora(TTheoraSpec(), kFourColours);
  const Bytes headersOnly = makeTheora(TTheoraSpec(), {});
  const struct {
    const char* name;
    Bytes bytes;
  } bad[] = {{"empty", {}},
             {"no ogg", Bytes(5000, 0x41)},
             {"headers only", headersOnly},
             {"cut in the headers", Bytes(whole.begin(), whole.begin() + 60)}};
  for (const auto& c : bad) {
    // The clock stays at 0; these streams must fail in open and leave an error text.
    CTheora video([] { return 0u; });
    EXPECT_TRUE(video.open(surface, openFile(folder.write("bad.ogv", c.bytes)), true)) << c.name;
    EXPECT_FALSE(video.error().empty()) << c.name;
    EXPECT_FALSE(video.isPlaying()) << c.name;
  }
  // A stream cut after its first frames plays them and ends, looping or not.
  for (bool loop : {false, true}) {
    // Cut in the middle of the last frame's page.
    const std::string text(whole.begin(), whole.end());
    // Each Ogg page starts with the capture pattern "OggS", so the last one found starts the page
    // of the last frame.
    const std::size_t lastPage = text.rfind("OggS");
    ASSERT_NE(lastPage, std::string::npos);
    // Ten bytes keep only part of that page's header, so the frame on it is lost and three frames
    // remain.
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(lastPage) + 10);
    finishes = 0;
    auto video = play("cut.ogv", cut, loop);
    ASSERT_TRUE(video);
    std::uint32_t time = 500;
    // Steps of 16 ms until playback stops, with 3000 ms as the limit for a looping stream that
    // keeps playing.
    for (; time < 3000 && video->isPlaying(); time += 16) at(time, *video);
    EXPECT_EQ(finishes, loop ? 0 : 1);
    // Three frames were left: non-looping play ends after 300 ms.
    if (!loop) {
      // Three 100 ms frames from 500 ms end at 800, and the 16 ms step can overshoot by up to one
      // step.
      EXPECT_GE(time, 800u);
      EXPECT_LE(time, 900u);
    }
  }
}

}  // namespace
}  // namespace velmora::test
