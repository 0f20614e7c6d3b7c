// The ".mja" reader: frames by time, the end and loops, masks as alpha, bad files.
#include "video/CMja.h"

#include <gtest/gtest.h>

#include "VideoTestSupport.h"
#include "render/CSurface.h"

namespace velmora::test {
namespace {

// CMja reads the clock through the lambda, so each test sets now and calls update to step time by
// hand.
class MjaTest : public ::testing::Test {
 protected:
  // Four 100 ms frames: red, green, blue, white.
  std::unique_ptr<CMja> play(bool loop, const std::vector<Bytes>& masks = {}) {
    // The first argument of makeMja is the frame rate (a rate of 0 is refused below); 10 frames
    // per second gives the 100 ms frames.
    const std::vector<Bytes> frames = {makeJpeg(16, 8, kRed), makeJpeg(16, 8, kGreen), makeJpeg(16, 8, kBlue),
                                       makeJpeg(16, 8, kWhite)};
    auto video = std::make_unique<CMja>([this] { return now; });
    video->setFinishHandler([this] { ++finishes; });
    // open returns true on failure; the null pointer then fails the ASSERT_TRUE of the caller.
    if (video->open(surface, openFile(folder.write("a.mja", makeMja(10, frames, masks))), loop))
      return nullptr;
    return video;
  }
  // Moves the clock, lets the video catch up, and samples one pixel well inside the frame.
  TPixel at(std::uint32_t time, IVideoLayer& video) {
    now = time;
    video.update();
    return pixelAt(*surface, 3, 3);
  }

  TempFolder folder;
  std::shared_ptr<CSurface> surface = std::make_shared<CSurface>();
  std::uint32_t now = 1000;  // the clock does not start at 0
  int finishes = 0;
};

TEST_F(MjaTest, ShowsEachFrameForItsTimeThenStopsOnTheLastOnce) {
  auto video = play(false);
  ASSERT_TRUE(video);
  EXPECT_EQ(surface->getWidth(), 16);
  EXPECT_TRUE(near(pixelAt(*surface, 3, 3), kRed)) << "frame 0 is shown by open";
  const struct {
    std::uint32_t time;
    TRgb colour;
  } steps[] = {{1000, kRed}, {1099, kRed}, {1100, kGreen}, {1250, kBlue}, {1399, kWhite}};
  for (const auto& step : steps) EXPECT_TRUE(near(at(step.time, *video), step.colour)) << step.time;
  EXPECT_EQ(finishes, 0) << "the last frame keeps its time";
  EXPECT_TRUE(video->isPlaying());
  // At 1400 the last frame's 100 ms are over: the finish handler runs once and the white picture
  // stays.
  EXPECT_TRUE(near(at(1400, *video), kWhite));
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(video->isPlaying());
  // A much later update fires no second finish.
  at(5000, *video);
  EXPECT_EQ(finishes, 1);
  // Without masks the surface has no alpha channel; with masks it is ARGB, as the next test shows.
  EXPECT_EQ(surface->getFormat(), ISurface::FORMAT_RGB);
}

TEST_F(MjaTest, LoopingKeepsTheCycleAndNeverFinishes) {
  auto video = play(true);
  ASSERT_TRUE(video);
  at(1000, *video);
  // One cycle is 400 ms, so 1400 wraps back to red and 1550 is 150 ms into green.
  EXPECT_TRUE(near(at(1399, *video), kWhite));
  EXPECT_TRUE(near(at(1400, *video), kRed));
  EXPECT_TRUE(near(at(1550, *video), kGreen));
  // A long stall lands in the right place of a later cycle.
  EXPECT_TRUE(near(at(1000 + 400 * 7 + 250, *video), kBlue));
  EXPECT_EQ(finishes, 0);
  EXPECT_TRUE(video->isPlaying());
}

TEST_F(MjaTest, MaskBrightnessBecomesAlpha) {
  // Mask values 0, 128 and 255 become alpha; the tolerances allow for JPEG rounding.
  auto video = play(false, {makeJpeg(16, 8, {0, 0, 0}, true), makeJpeg(16, 8, {128, 0, 0}, true),
                            makeJpeg(16, 8, {255, 0, 0}, true), makeJpeg(16, 8, {255, 0, 0}, true)});
  ASSERT_TRUE(video);
  EXPECT_EQ(surface->getFormat(), ISurface::FORMAT_ARGB);
  EXPECT_LE(at(1000, *video).a, 2);
  EXPECT_NEAR(at(1100, *video).a, 128, 3);
  EXPECT_GE(at(1200, *video).a, 253);
}

TEST_F(MjaTest, RefusesDamagedFilesWithAReason) {
  const Bytes red = makeJpeg(8, 8, kRed);
  Bytes truncatedHeader = makeMja(10, {red});
  truncatedHeader.resize(6);
  Bytes notJpeg = makeMja(10, {Bytes{1, 2, 3, 4, 5}});
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"empty", {}},
               {"wrong signature", Bytes{'M', 'J', 'B', 0, 10, 0, 0, 0}},
               {"short header", truncatedHeader},
               {"no frames", makeMja(10, {})},
               {"zero frame rate", makeMja(0, {red})},
               {"first frame no JPEG", notJpeg}};
  for (const auto& c : cases) {
    // A fresh reader per case; each must refuse with true, give a reason, and not be playing.
    CMja video([] { return 0u; });
    const bool failed = video.open(surface, openFile(folder.write("bad.mja", c.bytes)), false);
    EXPECT_TRUE(failed) << c.name;
    EXPECT_FALSE(video.error().empty()) << c.name;
    EXPECT_FALSE(video.isPlaying()) << c.name;
  }
}

TEST_F(MjaTest, TruncatedFileKeepsItsCompleteFramesAndABadFrameKeepsThePicture) {
  Bytes bytes = makeMja(
      10, {makeJpeg(8, 8, kRed), makeJpeg(8, 8, kGreen), Bytes{0xFF, 0xD8, 0, 0, 0}, makeJpeg(8, 8, kBlue)});
  // The third frame starts like a JPEG but cannot decode; it still counts, while the cut fourth
  // frame is dropped, so three frames remain.
  bytes.resize(bytes.size() - 10);  // cuts into the last frame
  CMja video([this] { return now; });
  ASSERT_FALSE(video.open(surface, openFile(folder.write("cut.mja", bytes)), false)) << video.error();
  EXPECT_EQ(video.frameCount(), 3);
  EXPECT_TRUE(near(at(1000, video), kRed));
  EXPECT_TRUE(near(at(1100, video), kGreen));
  EXPECT_TRUE(near(at(1200, video), kGreen)) << "a frame that does not decode leaves the last picture";
  EXPECT_FALSE(video.error().empty());
  // The three frames cover 300 ms from 1000, so at 1300 playback has ended.
  at(1300, video);
  EXPECT_FALSE(video.isPlaying());
}

}  // namespace
}  // namespace velmora::test
